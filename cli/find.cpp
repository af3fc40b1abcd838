// find: entries by name through their hash bucket, or by value through the
// value index.
#include "present.h"
#include "controlbytes.h"
#include "definitionline.h"
#include "lookup.h"

#include "Translate.h"

namespace cli {

// Checks what the argument counts in the command table cannot express, since the least number
// depends on --value. RunFind relies on it having passed.
void ValidateFind(const Request& request)
{
    const Command& find = *request.command;
    if (const std::string* value = request.Value("--value")) {
        if (request.arguments.size() != 1)
            throw UsageError(platform::TrFormat("find: --value ne prend que la TABLE ; usage : korvane-cli %s",
                                                {platform::Tr(find.synopses.back())}));
        if (!korvane::ParseValue(*value))
            throw UsageError("find: " + korvane::NotAValue(*value));
    } else if (request.arguments.size() < 2) {
        // Without --value, one argument is only the TABLE and leaves nothing to look for.
        throw Misused(find, platform::Tr("donnez NOM... ou --value '#HEX'"));
    }
}

int RunFind(const Request& request)
{
    const std::string& tablePath = request.arguments[0];
    const std::string* valueText = request.Value("--value");
    RefuseOwnInputs({tablePath});
    const korvane::TableBytes table = ReadTable(tablePath);
    korvane::TableLookup lookup = On(tablePath, [&] { return korvane::TableLookup(table); });
    int status = 0;
    std::vector<std::string> found;
    // Collects the lines of an answer and reports a miss at once. A miss sets the status to 1 but
    // does not stop the search, so the remaining names are still looked up.
    auto report = [&](const korvane::FindAnswer& answer, const std::string& what) {
        found.insert(found.end(), answer.lines.begin(), answer.lines.end());
        if (answer.missing) {
            Say(tablePath, korvane::ShownName(what) + ": " + answer.missing);
            status = 1;
        }
    };
    On(tablePath, [&] {
        // ParseValue is dereferenced unchecked because ValidateFind has refused text it cannot
        // parse. With --value the arguments hold just the TABLE, so the loop over names below does
        // nothing.
        if (valueText)
            report(korvane::FindByValue(lookup, *korvane::ParseValue(*valueText)), *valueText);
        for (auto name = request.arguments.begin() + 1; name != request.arguments.end(); ++name)
            report(korvane::FindByName(lookup, *name), *name);
    });
    // Written once after all lookups, so the entries appear together in the order the names were
    // given.
    Write(kStandard, korvane::Joined(found, "\n", ToTerminal(kStandard)));
    return status;
}

}  // namespace cli
