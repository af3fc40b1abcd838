// Korvane: HP48 definition tables from text, and back, in one window.
#include "FKorvane.h"
#include "Arguments.h"
#include "messages.h"

#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // The toolkit sees the program's name only: a file named like one of its
    // options ("-reverse") is a file.
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    int toolkitArgc = argc > 0 ? 1 : 0;
    platform::TApplication application(toolkitArgc, argv);
    application.SetDesktopEntry("korvane");
    application.ExceptionText = [](const std::exception& e) { return korvane::FailureText(e, korvane::Teller::Window); };
    TForm1 Form1;
    Form1.Show();
    Form1.OpenCommandLine(arguments);
    return application.Run();
}
