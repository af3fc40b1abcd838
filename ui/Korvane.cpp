// Korvane: HP48 definition tables from text, and back, in one window.
#include "FKorvane.h"

int main(int argc, char* argv[])
{
    platform::TApplication application(argc, argv);
    // The desktop entry that started it, whose icon the desktop shows for it.
    QGuiApplication::setDesktopFileName("korvane");
    TForm1 Form1;
    Form1.show();
    Form1.OpenCommandLine(QCoreApplication::arguments());
    return application.exec();
}
