// dump: a table file's raw structure, as the window lists it, or with
// --fields one line per field: OFFSET, DIGITS, FIELD and MEANING, between
// TABs.
#include "lists.h"
#include "commands.h"
#include "controlbytes.h"
#include "fields.h"
#include "structuredump.h"

namespace cli {

namespace {

// A meaning as one column: no TAB or line break of a name may split the
// line, and on a terminal no control byte may take it over.
std::string Cell(const std::string& meaning, bool toTerminal)
{
    const std::string shown = toTerminal ? korvane::EscapeControlText(meaning) : meaning;
    std::string cell;
    for (const char c : shown) {
        if (c == '\t' || c == '\n' || c == '\r')
            cell += c == '\t' ? "\\x09" : c == '\n' ? "\\x0A" : "\\x0D";
        else
            cell += c;
    }
    return cell;
}

int DumpFields(const std::string& tablePath, const std::string& bytes)
{
    const bool toTerminal = ToTerminal(kStandard);
    std::string out;
    try {
        On(tablePath, [&] {
            korvane::ListFields(bytes, tablePath, [&](const korvane::TableField& f) {
                out += std::to_string(f.offset) + '\t' + std::string(f.digits) + '\t' + f.field + '\t' +
                       Cell(f.meaning, toTerminal) + '\n';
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
    const platform::TStringList listing = On(tablePath, [&] { return korvane::ToList(korvane::ListStructure(bytes, tablePath)); });
    Write(kStandard, Joined(listing, "\n", ToTerminal(kStandard)));
    return 0;
}

}  // namespace cli
