// dump: a table file's raw structure, as the window lists it, or with
// --fields one line per field: OFFSET, DIGITS, FIELD and MEANING, between
// TABs.
#include "commands.h"
#include "operations.h"
#include "fields.h"
#include "structuredump.h"

namespace cli {

namespace {

int DumpFields(const std::string& tablePath, const std::string& bytes)
{
    const bool toTerminal = ToTerminal(kStandard);
    std::string out;
    try {
        On(tablePath, [&] {
            korvane::ListFields(bytes, tablePath, [&](const korvane::TableField& f) {
                out += korvane::FieldLine(f, toTerminal);
            });
        });
    } catch (const Failure&) {
        Write(kStandard, out);  // what could be read, then why the rest cannot
        throw;
    }
    Write(kStandard, out);
    return 0;
}

}  // namespace

int RunDump(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    const std::string bytes = ReadTable(tablePath);
    if (request.Has("--fields"))
        return DumpFields(tablePath, bytes);
    const std::vector<std::string> listing = On(tablePath, [&] { return korvane::ListStructure(bytes, tablePath); });
    Write(kStandard, korvane::Joined(listing, "\n", ToTerminal(kStandard)));
    return 0;
}

}  // namespace cli
