// Reading a definitions text: the line breaks and the "=" filter agree with
// a plain reference reading, every kept line yields a name and a value
// that its composed line gives back, and convert warns where check finds a
// line misread, and of the text after a NUL when check finds it.
#include "Files.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "fuzz_check.h"
#include "layout.h"
#include "lists.h"
#include "commands.h"
#include "tableerror.h"
#include "verify.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Byte by byte: CR LF, lone CR and lone LF end a line; no empty line after
// a final break.
std::vector<std::string> ReferenceLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = platform::UpToNul(bytes);
    FUZZ_CHECK(text.find('\0') == std::string_view::npos);
    FUZZ_CHECK(text.size() == bytes.size() || bytes[text.size()] == '\0');

    // A byte-order mark at the very start is no part of the first line.
    const bool marked = text.substr(0, korvane::kByteOrderMark.size()) == korvane::kByteOrderMark;
    std::vector<std::string> expected;
    std::vector<korvane::LinePlace> places;
    const std::string_view lineText = marked ? text.substr(korvane::kByteOrderMark.size()) : text;
    const std::vector<std::string> all = ReferenceLines(lineText);
    // The line the text ends on, where its NUL stands.
    const bool endsOpen = !lineText.empty() && lineText.back() != '\r' && lineText.back() != '\n';
    const std::size_t endLine = all.size() - endsOpen + 1;
    std::vector<std::size_t> indented;  // blanks, then "=": dropped, and told
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].empty() && all[i].front() == '=') {
            expected.push_back(all[i].substr(0, korvane::kMaxLineLength));
            places.push_back({i + 1, all[i].size() > korvane::kMaxLineLength});
        }
        const std::size_t first = all[i].find_first_not_of(" \t");
        if (first != 0 && first != std::string::npos && all[i][first] == '=')
            indented.push_back(i + 1);
    }

    // In two pieces, split where the input says: each kept line's number and cut.
    const std::size_t split = size > 0 ? data[0] * size / 256 : 0;
    std::size_t k = 0;
    korvane::DefinitionFilter filter(
        [&](std::string&& line, korvane::LinePlace place) {
            FUZZ_CHECK(k < expected.size() && line == expected[k]);
            FUZZ_CHECK(place.number == places[k].number && place.cut == places[k].cut);
            ++k;
        },
        true);
    std::vector<std::size_t> toldIndented;
    filter.OnIndented([&](std::size_t line) { toldIndented.push_back(line); });
    if (filter.Feed(bytes.substr(0, split)))
        filter.Feed(bytes.substr(split));
    filter.Finish();
    FUZZ_CHECK(k == expected.size());
    FUZZ_CHECK(toldIndented == indented);
    FUZZ_CHECK(filter.Line() == endLine);

    // As convert reads past the NUL: more than NULs, in what check looks at.
    korvane::NulTail tail;
    if (text.size() < bytes.size())
        tail.Feed(bytes.substr(text.size()));
    const std::string_view looked = bytes.substr(text.size(), korvane::layout::kMaxTableFileSize);
    FUZZ_CHECK(tail.HoldsMore() == (looked.find_first_not_of('\0') != std::string_view::npos));

    platform::TStringList kept;
    korvane::KeepDefinitionLines(text, kept);
    FUZZ_CHECK(kept.Count() == static_cast<int>(expected.size()));
    for (int i = 0; i < kept.Count(); ++i) {
        const std::string& line = kept.Strings(i);
        FUZZ_CHECK(line == expected[static_cast<std::size_t>(i)]);

        const std::string name = korvane::DefName(line);
        const std::uint32_t value = korvane::DefValue(line);
        FUZZ_CHECK(name.find_first_of("\t ") == std::string::npos);
        FUZZ_CHECK(line.compare(1, name.size(), name) == 0);  // the "=" leads here
        const std::string composed = korvane::DefLine(name, value);
        FUZZ_CHECK(korvane::DefName(composed) == name);
        FUZZ_CHECK(korvane::DefValue(composed) == value);
    }

    // convert warns of the lines that check finds misread, and of no other,
    // in the same order, then of a NUL before the end as check words it,
    // on the NUL's line; a cut is worded for each.
    const std::string nul = korvane::NulBeforeTheEnd();
    std::string found;
    bool isText = true;
    korvane::TextCheck check([&](korvane::Finding&& f) {
        if (f.where == 0 && f.message.ends_with(nul)) {
            found += std::to_string(endLine) + ": " + nul + "\n";
            return;
        }
        isText &= f.message.rfind("ni une table", 0) != 0;
        if (f.kind == korvane::FindingKind::Misread && f.where > 0 && f.message.rfind("ligne coupée", 0) != 0)
            found += std::to_string(f.where) + ": " + f.message + "\n";
    });
    if (check.Feed(bytes.substr(0, split)))
        check.Feed(bytes.substr(split));
    check.Finish();
    std::string told;
    try {
        const std::size_t nulLine = tail.HoldsMore() ? filter.Line() : 0;
        korvane::DefinitionText read;
        for (std::size_t i = 0; i < expected.size(); ++i)
            read.lines.Add(expected[i], places[i].number, places[i].cut);
        read.nulLine = nulLine;
        read.indented = indented;
        const korvane::Converted converted = korvane::Convert(read);
        for (const korvane::Notice& n : converted.notices)
            if (n.kind == korvane::NoticeKind::Misread || n.kind == korvane::NoticeKind::Dropped)
                told += std::to_string(n.line) + ": " + n.warning + "\n";
    } catch (const korvane::ETableError&) {
        // a value or name the format cannot hold: the warnings came first
    }
    FUZZ_CHECK(!isText || told == found);
    return 0;
}
