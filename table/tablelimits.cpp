#include "tablelimits.h"

namespace korvane::limits {

namespace {

std::string TableOver(const char* verb)
{
    return std::string("la table ") + verb + " " + std::to_string(kMaxObjectNibbles) + " quartets";
}

}  // namespace

std::string ValueTooLarge(std::uint32_t value)
{
    return "la valeur " + layout::HexValue(value) + " dépasse " + layout::HexValue(kMaxValue);
}

std::string NameTooLong(std::size_t length)
{
    return "le nom dépasse " + std::to_string(kMaxNameLength) + " caractères (" + std::to_string(length) + ")";
}

std::string TableTooLong()
{
    return TableOver("dépasse");
}

std::string TableTooLong(std::size_t length)
{
    return TableOver("dépasse") + " (" + std::to_string(length) + ")";
}

std::string TableWouldBeTooLong(std::size_t length)
{
    return TableOver("dépasserait") + " (" + std::to_string(length) + ")";
}

std::string OnLine(std::size_t line, const std::string& what)
{
    return "Ligne " + std::to_string(line) + " : " + what;
}

std::string Sentence(std::string what)
{
    if (!what.empty() && what[0] >= 'a' && what[0] <= 'z')
        what[0] = static_cast<char>(what[0] - 'a' + 'A');
    return what;
}

}  // namespace korvane::limits
