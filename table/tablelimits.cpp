/*
 * Words each refusal by filling a French template with the limit constants from the layout, so a
 * changed limit shows up in the messages without editing them.
 */
#include "tablelimits.h"

#include "Translate.h"

namespace korvane::limits {

using platform::TrFormat;

std::string ValueTooLarge(std::uint32_t value)
{
    return TrFormat("la valeur %1$s dépasse %2$s", {layout::HexValue(value), layout::HexValue(kMaxValue)});
}

// The length is not compared with the limit here: a caller passing 10 would still get a refusal,
// so it must test first.
std::string NameTooLong(std::size_t length)
{
    return TrFormat("le nom dépasse %1$s caractères (%2$s)", {std::to_string(kMaxNameLength), std::to_string(length)});
}

std::string TableTooLong()
{
    return TrFormat("la table dépasse %s quartets", {std::to_string(kMaxObjectNibbles)});
}

std::string TableTooLong(std::size_t length)
{
    return TrFormat("la table dépasse %1$s quartets (%2$s)",
                    {std::to_string(kMaxObjectNibbles), std::to_string(length)});
}

std::string TableWouldBeTooLong(std::size_t length)
{
    return TrFormat("la table dépasserait %1$s quartets (%2$s)",
                    {std::to_string(kMaxObjectNibbles), std::to_string(length)});
}

std::string OnLine(std::size_t line, const std::string& what)
{
    return TrFormat("Ligne %1$s : %2$s", {std::to_string(line), what});
}

std::string Sentence(std::string what)
{
    // Shifts only ASCII a to z, so "la" becomes "La"; empty text, or a leading digit or accented
    // UTF-8 letter, stays as it is.
    if (!what.empty() && what[0] >= 'a' && what[0] <= 'z')
        what[0] = static_cast<char>(what[0] - 'a' + 'A');
    return what;
}

}  // namespace korvane::limits
