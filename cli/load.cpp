// load: a table file back to definition lines, in value order.
#include "present.h"
#include "filekind.h"

namespace cli {

int RunLoad(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    const std::string textPath = request.arguments.size() > 1 ? request.arguments[1] : kStandard;
    // Standard output too, by the file it was sent to (>> t.hp, 1<> t.hp);
    // a terminal is no file read.
    if (!ToTerminal(textPath))
        RefuseOwnInput(tablePath, textPath);
    const korvane::TableBytes table = ReadTable(tablePath);
    const char* end = request.Has("--lf") ? "\n" : "\r\n";
    // Checked before the output is opened, so that a refused table leaves it alone.
    const korvane::TableText text = On(tablePath, [&] { return korvane::LoadText(table, end); });
    WritePieces(textPath, [&](bool terminal, const Put& put) {
        if (terminal)
            put(On(tablePath, [&] { return korvane::Load(table, end, true); }));
        else
            text.Pieces(put);
    }, korvane::FileKind::DefinitionText);
    return 0;
}

}  // namespace cli
