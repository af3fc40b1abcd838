#include "operations.h"

#include "definitionline.h"
#include "lists.h"
#include "lookup.h"
#include "reader.h"
#include "tableerror.h"

#include "Files.h"

#include <algorithm>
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
    Converted converted;
    auto notice = [&](Notice&& n) {
        ++converted.notices;
        tell(n);
    };
    TextChecker checker([&](Finding&& f) {
        if (f.kind == FindingKind::Misread)
            notice({f.where, NoticeKind::Misread, f.message, f.message});
    });
    std::vector<std::size_t> numbers;
    for (int i = 0; i < text.lines.Count(); ++i) {
        const LinePlace& place = text.places[static_cast<std::size_t>(i)];
        numbers.push_back(place.number);
        if (place.cut) {
            const std::string cut = "ligne coupée à " + std::to_string(kMaxLineLength) + " caractères";
            notice({place.number, NoticeKind::Cut, cut, cut});
        }
        checker.Check(text.lines.Strings(i), {place.number, false});  // its cut is told above
    }
    if (text.lines.Count() == 0)
        notice({0, NoticeKind::Empty, "aucune ligne de définition, la table écrite est vide",
                "aucune ligne de définition"});
    converted.table = ComposeTable(text.lines, &numbers);
    return converted;
}

std::string Located(const CheckFinding& f)
{
    const std::string& message = f.finding.message;
    if (f.inTable)
        return ": nibble " + std::to_string(f.finding.where) + ": " + message;
    return (f.finding.where ? ':' + std::to_string(f.finding.where) : std::string()) + ": " + message;
}

void CheckInput(std::string head, const std::function<void(const CheckFinding&)>& report,
                const std::function<void(std::size_t, const PieceFeed&)>& readRest,
                const std::function<void()>& pieceDone)
{
    if (StartsAsTable(head)) {
        VerifyTable(head, [&](Finding&& f) { report({true, std::move(f)}); });
        return;
    }
    TextCheck check([&](Finding&& f) { report({false, std::move(f)}); });
    auto feed = [&](std::string_view piece) {
        const bool more = check.Feed(piece);
        pieceDone();
        return more;
    };
    const bool more = feed(head);
    if (more && head.size() > kCheckHead && head.find('\0') == std::string::npos) {
        const std::size_t length = head.size();
        std::string().swap(head);  // the rest may be read again from the start
        readRest(length, feed);
    }
    check.Finish();
}

void ReadTextFileFrom(const std::string& path, std::size_t skip, const PieceFeed& feed)
{
    platform::ReadTextFilePieces(path, [&](std::string_view piece) {
        const std::size_t skipped = std::min(skip, piece.size());
        skip -= skipped;
        return skipped == piece.size() || feed(piece.substr(skipped));
    });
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
