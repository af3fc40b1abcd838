// Korvane: HP48 definition tables from text, and back, in one window.
#include "FKorvane.h"

#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // The toolkit sees the program's name only: a file named like one of its
    // options ("-reverse") is a file.
    const std::vector<std::string> arguments(argv, argv + argc);
    int toolkitArgc = argc > 0 ? 1 : 0;
    platform::TApplication application(toolkitArgc, argv);
    // The desktop entry that started it, whose icon the desktop shows for it.
    QGuiApplication::setDesktopFileName("korvane");
    TForm1 Form1;
    Form1.show();
    Form1.OpenCommandLine(arguments);
    return application.exec();
}
