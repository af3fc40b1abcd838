// The words of what convert reads otherwise than a line says, shared by
// convert's warnings and check's findings.
#include "verify.h"

#include "Translate.h"

#include "controlbytes.h"
#include "definitionline.h"
#include "layout.h"

#include <algorithm>

namespace korvane {

using namespace layout;
using platform::Tr;
using platform::TrFormat;

// Sends the sink up to three findings for one line, the name's before the value's, each with the
// line's number.
void FindMisreadings(std::string_view line, std::string_view name, const ValueText& value, std::size_t number,
                     const FindingSink& sink)
{
    if (ReadsAsWritten(line, name.size(), value))
        return;
    auto report = [&](std::string message) { sink({number, std::move(message), FindingKind::Misread}); };
    // No return here: a line with an empty name can have a misread value too.
    if (name.empty())
        report(Tr("le nom est vide"));
    if (value.keyword == std::string_view::npos) {
        report(TrFormat("pas de « %s » : la valeur lue est 0", {kValueKeyword}));
        // Without the keyword there is no place to count digits from, and npos plus its length
        // would wrap.
        return;
    }
    const std::size_t digitsAt = value.keyword + kValueKeyword.size();
    // With no tab or space after the digits the search gives npos, which min turns into the line's
    // end.
    const std::size_t tokenEnd = std::min(line.find_first_of("\t ", digitsAt), line.size());
    // In "12G4" with two digits counted, the token runs two characters further, so it is reported.
    if (value.digits == 0 || digitsAt + value.digits < tokenEnd)
        report(TrFormat("la valeur « %1$s » n'est pas toute en chiffres hexadécimaux : elle est lue %2$s",
                        {EscapeControlText(line.substr(digitsAt, tokenEnd - digitsAt)), HexValue(value.value)}));
    // Tested apart from the check above, so nine digits followed by "Z" give both findings.
    if (value.digits > 8)
        report(TrFormat("la valeur a %1$s chiffres : seuls les 8 derniers comptent, elle est lue %2$s",
                        {std::to_string(value.digits), HexValue(value.value)}));
}

std::string NameDefinedAgain(std::string_view name, std::size_t firstLine)
{
    return TrFormat("le nom %1$s est déjà défini ligne %2$s", {ShownName(name), std::to_string(firstLine)});
}

std::string NulBeforeTheEnd() { return Tr("un octet nul précède la fin du fichier"); }

std::string IndentedDefinition()
{
    return Tr("la ligne commence par des blancs avant « = » : elle n'est pas lue comme une définition");
}

}  // namespace korvane
