// convert's reading of a text: its notices, worded where they are found,
// then the table, or the refusal that stops it; and the window's box of them.
#include "operations.h"

#include "controlbytes.h"
#include "definitionline.h"
#include "reader.h"
#include "tableerror.h"

#include <exception>
#include <utility>

namespace korvane {

Converted ConvertText(const DefinitionText& text, const std::function<void(const Notice&)>& tell)
{
    if (StartsAsTable(text.start))
        throw ETableError("Est une table, pas un texte de définitions (load la lit).");
    // The writer notes what the warnings need as it composes, where equal
    // names already meet: a separate check of each line cost convert a
    // millisecond on the largest list (docs/performance.md).
    Converted converted;
    LineNotes notes;
    std::exception_ptr refused;
    try {
        converted.table = ComposeTable(text.lines, &notes);
    } catch (const ETableError&) {
        refused = std::current_exception();  // told after the warnings, as the last word
    }

    auto notice = [&](Notice&& n) {
        ++converted.notices;
        tell(n);
    };
    const FindingSink misread = [&](Finding&& f) { notice({f.where, NoticeKind::Misread, f.message, f.message}); };
    auto nextMisread = notes.misread.begin();
    auto nextRepeated = notes.repeated.begin();
    // A dropped line is told where it stands among the kept ones.
    auto nextIndented = text.indented.begin();
    auto indentedBefore = [&](std::size_t number) {
        for (; nextIndented != text.indented.end() && *nextIndented < number; ++nextIndented)
            notice({*nextIndented, NoticeKind::Misread, IndentedDefinition(), IndentedDefinition()});
    };
    for (std::size_t i = 0; i < text.lines.Count(); ++i) {
        if (nextIndented != text.indented.end())
            indentedBefore(text.lines[i].number);
        const bool isCut = text.lines[i].flags & KeptLines::kCut;
        const bool isMisread = nextMisread != notes.misread.end() && *nextMisread == i;
        const bool isRepeated = nextRepeated != notes.repeated.end() && nextRepeated->first == i;
        if (!isCut && !isMisread && !isRepeated)
            continue;
        const std::size_t number = text.lines[i].number;
        if (isCut) {
            const std::string cut = "ligne coupée à " + std::to_string(kMaxLineLength) + " caractères";
            notice({number, NoticeKind::Cut, cut, cut});
        }
        if (isMisread) {
            const std::string line = text.lines.Line(i);
            FindMisreadings(line, NameIn(line), ValueTextFrom(line, 0), number, misread);
            ++nextMisread;
        }
        if (isRepeated) {
            const std::string again = NameDefinedAgain(text.lines.Name(i), text.lines[nextRepeated->second].number);
            notice({number, NoticeKind::Misread, again, again});
            ++nextRepeated;
        }
    }
    indentedBefore(SIZE_MAX);
    if (text.nulLine)
        notice({text.nulLine, NoticeKind::Dropped, NulBeforeTheEnd(), NulBeforeTheEnd()});
    if (text.lines.Count() == 0)
        notice({0, NoticeKind::Empty, "aucune ligne de définition, la table écrite est vide",
                "aucune ligne de définition"});
    if (refused)
        std::rethrow_exception(refused);
    return converted;
}

std::string WarningsText(const std::string& name, const platform::TStrings& lines, const KeptPlaces& kept)
{
    DefinitionText text;
    text.lines.Reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Lines of a table are numbered as the memo shows them.
        const LinePlace place = at < kept.places.size() ? kept.places[at] : LinePlace{at + 1, false};
        text.lines.Add(lines.Get(i), place.number, place.cut);
    }
    text.nulLine = kept.nulLine;
    text.indented = kept.indented;
    std::string shown;
    std::size_t count = 0;
    try {
        ConvertText(text, [&](const Notice& n) {
            if (++count <= kShownWarnings)
                shown += EscapeControlText(name) + Located(n, false) + "\n";
        });
    } catch (const ETableError&) {
        // refused: the save has said so already
    }
    if (count > kShownWarnings) {
        const std::size_t more = count - kShownWarnings;
        shown += "… et " + std::to_string(more) + (more == 1 ? " autre avertissement." : " autres avertissements.");
    }
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    return shown;
}

}  // namespace korvane
