// Korvane: HP48 definition tables from text, and back, in one window.
#include "FKorvane.h"

int main(int argc, char* argv[])
{
    platform::TApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
