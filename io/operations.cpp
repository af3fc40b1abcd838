#include "operations.h"

#include "controlbytes.h"
#include "definitionline.h"
#include "lists.h"
#include "lookup.h"
#include "reader.h"
#include "tableerror.h"

#include "Files.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace korvane {

std::string RefusalText(const platform::Exception& e)
{
    if (dynamic_cast<const ENotATable*>(&e))
        return "N'est pas une table de définitions valide.";
    return platform::DisplayText(e.Message());
}

Converted ConvertText(const DefinitionText& text, const std::function<void(const Notice&)>& tell)
{
    if (StartsAsTable(text.start))
        throw ETableError("Est une table, pas un texte de définitions (load la lit).");
    std::vector<std::size_t> numbers;
    numbers.reserve(text.places.size());
    for (const LinePlace& place : text.places)
        numbers.push_back(place.number);
    // The writer notes what the warnings need as it composes, where equal
    // names already meet: a separate check of each line cost convert a
    // millisecond on the largest list (docs/performance.md).
    Converted converted;
    LineNotes notes;
    std::exception_ptr refused;
    try {
        converted.table = ComposeTable(text.lines, &numbers, &notes);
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
    for (std::size_t i = 0; i < text.places.size(); ++i) {
        const bool isMisread = nextMisread != notes.misread.end() && *nextMisread == i;
        const bool isRepeated = nextRepeated != notes.repeated.end() && nextRepeated->first == i;
        if (!text.places[i].cut && !isMisread && !isRepeated)
            continue;
        const std::size_t number = numbers[i];
        const std::string& line = text.lines.Strings(static_cast<int>(i));
        if (text.places[i].cut) {
            const std::string cut = "ligne coupée à " + std::to_string(kMaxLineLength) + " caractères";
            notice({number, NoticeKind::Cut, cut, cut});
        }
        if (isMisread) {
            FindMisreadings(line, NameIn(line), ValueTextFrom(line, 0), number, misread);
            ++nextMisread;
        }
        if (isRepeated) {
            const std::string again = NameDefinedAgain(NameIn(line), numbers[nextRepeated->second]);
            notice({number, NoticeKind::Misread, again, again});
            ++nextRepeated;
        }
    }
    if (text.nulLine)
        notice({text.nulLine, NoticeKind::Dropped, NulBeforeTheEnd(), NulBeforeTheEnd()});
    if (text.lines.Count() == 0)
        notice({0, NoticeKind::Empty, "aucune ligne de définition, la table écrite est vide",
                "aucune ligne de définition"});
    if (refused)
        std::rethrow_exception(refused);
    return converted;
}

namespace {

// ":LINE", or nothing for the whole text.
std::string AtLine(std::size_t line)
{
    return line ? ':' + std::to_string(line) : std::string();
}

}  // namespace

std::string Joined(std::span<const std::string> lines, const char* end, bool escaped)
{
    const std::size_t endLength = std::char_traits<char>::length(end);
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + endLength;
    std::string out;
    out.reserve(size);
    for (const std::string& line : lines) {
        if (escaped)
            out += EscapeControlText(line);
        else
            out += line;
        out += end;
    }
    return out;
}

std::string Located(const Notice& n, bool refused)
{
    return AtLine(n.line) + ": " + (refused ? n.error : "Avertissement : " + n.warning);
}

std::string Located(const CheckFinding& f)
{
    const std::string& message = f.finding.message;
    if (f.inTable)
        return ": nibble " + std::to_string(f.finding.where) + ": " + message;
    return AtLine(f.finding.where) + ": " + message;
}

namespace {

// check on a head of up to kCheckHead + 1 bytes, and on the rest, which rest
// hands to the feed it is given, when the head is not all of a text whose
// findings may still change. Nothing reads the head once rest is called.
template <class Rest>
void CheckRead(std::string_view head, const std::function<void(const CheckFinding&)>& report,
               const std::function<void()>& pieceDone, Rest&& rest)
{
    if (StartsAsTable(head)) {
        VerifyTable(head, [&](Finding&& f) { report({true, std::move(f)}); });
        return;
    }
    TextCheck check([&](Finding&& f) { report({false, std::move(f)}); });
    const PieceFeed feed = [&](std::string_view piece) {
        const bool more = check.Feed(piece);
        pieceDone();
        return more;
    };
    const bool more = feed(head);
    // The rest as it is, NULs and all: a NUL that other bytes follow makes
    // the file no text wherever it stands.
    if (more && head.size() > kCheckHead)
        rest(feed);
    check.Finish();
}

}  // namespace

void CheckInput(platform::TReadingFile& input, const std::function<void(const CheckFinding&)>& report,
                const std::function<void()>& pieceDone)
{
    std::string head = input.ReadUpTo(kCheckHead);
    CheckRead(head, report, pieceDone, [&](const PieceFeed& feed) {
        std::string().swap(head);  // the rest costs no memory of its length
        input.ReadPieces(feed);
    });
}

void CheckBytes(std::string_view bytes, const std::function<void(const CheckFinding&)>& report,
                const std::function<void()>& pieceDone)
{
    const std::string_view head = bytes.substr(0, kCheckHead + 1);
    CheckRead(head, report, pieceDone,
              [&](const PieceFeed& feed) { platform::ReadPieces(bytes.substr(head.size()), feed); });
}

std::optional<std::uint32_t> ParseValue(const std::string& text)
{
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
}

std::string NotAValue(const std::string& text)
{
    return "'" + text + "' is not a hexadecimal value such as '#2C5'";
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
    return Answer(lookup.ByName(name), "Aucune entrée de ce nom.");
}

FindAnswer FindByValue(TableLookup& lookup, std::uint32_t value)
{
    return Answer(lookup.ByValue(value), "Aucune entrée de cette valeur.");
}

}  // namespace korvane
