// load: a table file back to definition lines, in value order.
#include "commands.h"
#include "filekind.h"
#include "operations.h"
#include "reader.h"
#include "tablefile.h"

#include <utility>

namespace cli {

int RunLoad(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    const std::string textPath = request.arguments.size() > 1 ? request.arguments[1] : kStandard;
    if (textPath != kStandard) {
        RefuseOwnInput(tablePath, textPath);
        On(textPath, [&] { korvane::RefuseOtherKind(textPath, korvane::FileKind::DefinitionText); });
    }
    const std::string bytes = ReadTable(tablePath);
    const char* end = request.Has("--lf") ? "\n" : "\r\n";
    std::string text = On(tablePath, [&] { return korvane::ReadTableText(bytes, tablePath, end); });
    Write(textPath, [&](bool terminal) {
        // A terminal is shown the lines escaped, read again as lines: rare enough.
        return terminal ? korvane::Joined(korvane::ReadTable(bytes, tablePath), end, true) : std::move(text);
    });
    return 0;
}

}  // namespace cli
