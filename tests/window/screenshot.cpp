// window-screenshot TEXT PNG: the main window after "Open Text File" of TEXT,
// rendered into PNG.
#include "FKorvane.h"
#include "modal_driver.h"

#include <QtTest>

#include <cstdio>

// Clicks Button3 on the shown form, has Drive answer the file dialog with TEXT, and saves a grab
// of the form. The exit code is 2 for a wrong argument count and 1 when showing, opening or saving
// fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window-screenshot TEXT PNG\n");
        return 2;
    }
    // Choose types into a child widget that only Qt's own file dialog has, so native dialogs must
    // be off.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    char name[] = "Korvane";
    char* appArgv[] = {name, nullptr};
    int appArgc = 1;
    platform::TApplication application(appArgc, appArgv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    const auto shown = window_testing::Drive([&] { QTest::mouseClick(form.Button3, Qt::LeftButton); },
                                             {window_testing::Choose(QString::fromLocal8Bit(argv[1]))});
    if (!shown.modals.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(shown.modals.first().Describe()));
        return 1;
    }
    if (!form.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
