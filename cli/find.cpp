// find: entries by name through their hash bucket, or by value through the
// value index.
#include "commands.h"
#include "definitionline.h"
#include "lookup.h"

namespace cli {

void ValidateFind(const Request& request)
{
    const Command& find = *request.command;
    if (const std::string* value = request.Value("--value")) {
        if (request.arguments.size() != 1)
            throw UsageError("find: --value takes the TABLE alone; usage: korvane-cli " +
                             std::string(find.synopses.back()));
        if (!ParseValue(*value))
            throw UsageError("find: '" + *value + "' is not a hexadecimal value such as '#2C5'");
    } else if (request.arguments.size() < 2) {
        throw Misused(find, "give NAME... or --value '#HEX'");
    }
}

int RunFind(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    const std::string* valueText = request.Value("--value");
    const std::string bytes = ReadTable(tablePath);
    korvane::TableLookup lookup = On(tablePath, [&] { return korvane::TableLookup(bytes, tablePath); });
    int status = 0;
    platform::TStringList found;
    auto report = [&](const std::vector<korvane::TableEntry>& entries, const std::string& what, const char* missing) {
        for (const korvane::TableEntry& entry : entries)
            found.Append(korvane::DefLine(entry.name, entry.value));
        if (entries.empty()) {
            Say(tablePath, Shown(what) + ": " + missing);
            status = 1;
        }
    };
    On(tablePath, [&] {
        if (valueText)
            report(lookup.ByValue(*ParseValue(*valueText)), *valueText, "Aucune entrée de cette valeur.");
        for (auto name = request.arguments.begin() + 1; name != request.arguments.end(); ++name)
            report(lookup.ByName(*name), *name, "Aucune entrée de ce nom.");
    });
    Write(kStandard, Joined(found, "\n", ToTerminal(kStandard)));
    return status;
}

}  // namespace cli
