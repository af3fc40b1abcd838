// Starts the program as its main routine does and ends once the window has
// painted: the "window start" side of bench/compare.
#include "window_steps.h"

int main(int argc, char* argv[])
{
    bench::UseOffscreenPlatform();
    platform::TApplication application(argc, argv);
    TForm1 Form1;
    bench::QuitOnFirstPaint quit(Form1);
    Form1.show();
    return application.exec();
}
