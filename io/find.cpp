// find's answers for a name or a value, and the values it takes.
#include "commands.h"
#include "Translate.h"

#include "definitionline.h"
#include "lookup.h"

namespace korvane {

std::optional<std::uint32_t> ParseValue(const std::string& text)
{
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
}

std::string NotAValue(const std::string& text)
{
    return platform::TrFormat("« %s » n'est pas une valeur hexadécimale telle que « #2C5 »", {text});
}

namespace {

FindAnswer Answer(const std::vector<TableEntry>& entries, const char* missing)
{
    FindAnswer answer;
    for (const TableEntry& entry : entries)
        answer.lines.push_back(DefLine(entry.name, entry.value));
    if (entries.empty())
        answer.missing = missing;
    return answer;
}

}  // namespace

FindAnswer FindByName(TableLookup& lookup, const std::string& name)
{
    return Answer(lookup.ByName(name), platform::Tr("Aucune entrée de ce nom."));
}

FindAnswer FindByValue(TableLookup& lookup, std::uint32_t value)
{
    return Answer(lookup.ByValue(value), platform::Tr("Aucune entrée de cette valeur."));
}

}  // namespace korvane
