// convert: a definitions text read once, the notices of the lines it
// stores otherwise than they read, then the table, or the refusal that
// stops it.
#include "commands.h"
#include "Translate.h"

#include "controlbytes.h"
#include "definitionline.h"
#include "reader.h"
#include "tableerror.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace korvane {

Converted Convert(const DefinitionText& text)
{
    Converted converted;
    if (StartsAsTable(text.start)) {
        converted.refusal = std::make_exception_ptr(ETableError(platform::Tr("Est une table, pas un texte de définitions (load la lit).")));
        return converted;
    }
    // The writer notes what the warnings need as it composes, where equal
    // names already meet: a separate check of each line cost convert a
    // millisecond on the largest list (docs/performance.md).
    LineNotes notes;
    try {
        converted.table = ComposeTable(text.lines, &notes);
    } catch (const ETableError&) {
        converted.refusal = std::current_exception();  // told after the notices, as the last word
    }

    auto notice = [&](Notice&& n) { converted.notices.push_back(std::move(n)); };
    const FindingSink misread = [&](Finding&& f) { notice({f.where, NoticeKind::Misread, f.message, f.message}); };
    auto nextCut = notes.cut.begin();
    auto nextMisread = notes.misread.begin();
    auto nextRepeated = notes.repeated.begin();
    // A dropped line is told where it stands among the kept ones.
    auto nextIndented = text.indented.begin();
    auto indentedBefore = [&](std::size_t number) {
        for (; nextIndented != text.indented.end() && *nextIndented < number; ++nextIndented)
            notice({*nextIndented, NoticeKind::Misread, IndentedDefinition(), IndentedDefinition()});
    };
    const std::size_t count = text.lines.Count();
    for (std::size_t i = 0; i < count; ++i) {
        if (nextIndented != text.indented.end()) {
            indentedBefore(text.lines.Number(i));
        } else {
            // With no dropped line left to place, only the noted lines are
            // visited (convert of the largest list: 3.56M instructions
            // visiting each line, 3.43M so; callgrind).
            i = std::min({nextCut != notes.cut.end() ? *nextCut : count,
                          nextMisread != notes.misread.end() ? *nextMisread : count,
                          nextRepeated != notes.repeated.end() ? nextRepeated->first : count});
            if (i == count)
                break;
        }
        const bool isCut = nextCut != notes.cut.end() && *nextCut == i;
        const bool isMisread = nextMisread != notes.misread.end() && *nextMisread == i;
        const bool isRepeated = nextRepeated != notes.repeated.end() && nextRepeated->first == i;
        if (!isCut && !isMisread && !isRepeated)
            continue;
        const std::size_t number = text.lines.Number(i);
        if (isCut) {
            const std::string cut = platform::TrFormat("ligne coupée à %s caractères", {std::to_string(kMaxLineLength)});
            notice({number, NoticeKind::Cut, cut, cut});
            ++nextCut;
        }
        if (isMisread) {
            const std::string line = text.lines.Line(i);
            FindMisreadings(line, NameIn(line), ValueTextFrom(line, 0), number, misread);
            ++nextMisread;
        }
        // An empty name is told as empty on each of its lines already.
        if (isRepeated && !text.lines.Name(i).empty()) {
            const std::string again = NameDefinedAgain(text.lines.Name(i), text.lines.Number(nextRepeated->second));
            notice({number, NoticeKind::Misread, again, again});
        }
        if (isRepeated)
            ++nextRepeated;
    }
    indentedBefore(SIZE_MAX);
    if (text.nulLine)
        notice({text.nulLine, NoticeKind::Dropped, NulBeforeTheEnd(), NulBeforeTheEnd()});
    if (text.lines.Count() == 0)
        notice({0, NoticeKind::Empty, platform::Tr("aucune ligne de définition, la table écrite est vide"),
                platform::Tr("aucune ligne de définition")});
    return converted;
}

Converted Convert(const Input& text)
{
    return Convert(text.bytes ? DefinitionTextOf(*text.bytes) : ReadDefinitionText(text.path));
}

Converted Convert(const platform::TStrings& lines, const KeptPlaces& kept)
{
    // Refused at the first line past the largest table, named as convert
    // names it.
    DefinitionText text{KeptLines(true), {}, 0, {}};
    try {
        for (int i = 0; i < lines.Count(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            // Lines read from a file carry their line in it; those of a table
            // are numbered as the memo shows them.
            const std::size_t attached = lines.Objects(i) > 0 ? static_cast<std::size_t>(lines.Objects(i)) : at + 1;
            const LinePlace place = at < kept.places.size() ? kept.places[at] : LinePlace{attached, false};
            text.lines.Add(lines.Get(i), place.number, place.cut);
        }
    } catch (const ETableError&) {
        Converted refused;
        refused.refusal = std::current_exception();
        return refused;
    }
    text.nulLine = kept.nulLine;
    text.indented = kept.indented;
    return Convert(text);
}

}  // namespace korvane
