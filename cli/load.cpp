// load: a table file back to definition lines, in value order.
#include "present.h"
#include "filekind.h"

namespace cli {

int RunLoad(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    const std::string textPath = request.arguments.size() > 1 ? request.arguments[1] : kStandard;
    if (textPath != kStandard) {
        RefuseOwnInput(tablePath, textPath);
        On(textPath, [&] { korvane::RefuseOtherKind(textPath, korvane::FileKind::DefinitionText); });
    }
    const korvane::TableBytes table = ReadTable(tablePath);
    const char* end = request.Has("--lf") ? "\n" : "\r\n";
    // Read before the output is opened, so that a refused table leaves it alone.
    std::string text = On(tablePath, [&] { return korvane::Load(table, end, false); });
    Write(textPath, [&](bool terminal) {
        return terminal ? On(tablePath, [&] { return korvane::Load(table, end, true); }) : std::move(text);
    });
    return 0;
}

}  // namespace cli
