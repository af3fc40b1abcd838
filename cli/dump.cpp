// dump: a table file's raw structure, as the window lists it.
#include "commands.h"
#include "structuredump.h"

namespace cli {

int RunDump(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    const std::string bytes = ReadTable(tablePath);
    const platform::TStringList listing = On(tablePath, false, [&] { return korvane::ListStructure(bytes, tablePath); });
    Write(kStandard, Joined(listing, "\n", ToTerminal(kStandard)));
    return 0;
}

}  // namespace cli
