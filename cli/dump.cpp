// dump: a table file's raw structure, as the window lists it, or with
// --fields one line per field: OFFSET, DIGITS, FIELD and MEANING, between
// TABs.
#include "present.h"

#include <exception>

namespace cli {

int RunDump(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    RefuseOwnInputs({tablePath});
    const korvane::TableBytes table = ReadTable(tablePath);
    const bool shown = ToTerminal(kStandard);
    if (request.Has("--fields")) {
        const korvane::FieldLines fields = korvane::Fields(table, shown);
        Write(kStandard, fields.lines);  // what could be read, then why the rest cannot
        if (fields.refusal)
            On(tablePath, [&] { std::rethrow_exception(fields.refusal); });
        return 0;
    }
    const std::vector<std::string> listing = On(tablePath, [&] { return korvane::Dump(table); });
    Write(kStandard, korvane::Joined(listing, "\n", shown));
    return 0;
}

}  // namespace cli
