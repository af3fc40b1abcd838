// load: a table file back to definition lines, in value order.
#include "commands.h"
#include "filekind.h"
#include "operations.h"
#include "reader.h"
#include "tablefile.h"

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
    const std::vector<std::string> lines = On(tablePath, [&] { return korvane::ReadTable(bytes, tablePath); });
    Write(textPath, [&](bool terminal) { return korvane::Joined(lines, request.Has("--lf") ? "\n" : "\r\n", terminal); });
    return 0;
}

}  // namespace cli
