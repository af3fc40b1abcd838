// One of the window's saves or loads, for a test that runs it with a failing
// system call: prints the window's message and exits 1, or prints what a
// load put in the memo.
//   window_saves table LINES_FILE TARGET   (Save HP48 File, the component)
//   window_saves text TARGET               (Save Text File)
//   window_saves loadtable TABLE           (Load HP48 File, the component)
#include "Files.h"
#include "SysUtils.h"
#include "filekind.h"
#include "textfile.h"
#include "rplkorvane.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string save = argc > 1 ? argv[1] : "";
    try {
        if (save == "table" && argc == 4) {
            korvane::TRPLKorvane component(nullptr);
            component.setListe(korvane::ReadDefinitionFile(argv[2]));
            component.setFileName(argv[3]);
            component.setConvert(true);
        } else if (save == "text" && argc == 3) {
            // As the window saves: never over a table.
            platform::SaveTextFile(argv[2], "=A\tEQU #00001 *\r\n", [](const platform::TReplacingFile& file) {
                korvane::RefuseOtherKind(file, korvane::FileKind::DefinitionText);
            });
        } else if (save == "loadtable" && argc == 3) {
            korvane::TRPLKorvane component(nullptr);
            component.setFileName(argv[2]);
            component.setLoad(true);
            std::cout << component.liste().Text();
        } else {
            return 2;
        }
    } catch (const platform::Exception& e) {
        std::cout << platform::ErrorText(e, platform::Detail::Window);
        return 1;
    }
    return 0;
}
