// check on any bytes, as a table and as a text. It never reads outside the
// data, and it never calls sound what load, dump or convert would refuse:
// a sound table loads, lists and finds each of its entries by name and by
// value, and a sound text composes.
#include "composer.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "fuzz_check.h"
#include "lookup.h"
#include "reader.h"
#include "structuredump.h"
#include "verify.h"
#include "commands.h"
#include "lists.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (korvane::VerifyTable(bytes).empty()) {
        const korvane::TableBytes table{std::string(bytes)};
        const platform::TStringList lines = korvane::LoadList(table);  // raises if it refuses
        korvane::ListStructure(table);
        korvane::TableLookup lookup(table);
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string name = korvane::DefName(lines.Strings(i));
            const std::uint32_t value = korvane::DefValue(lines.Strings(i));
            bool byName = false, byValue = false;
            for (const korvane::TableEntry& e : lookup.ByName(name))
                byName |= e.value == value;
            for (const korvane::TableEntry& e : lookup.ByValue(value))
                byValue |= e.name == name;
            FUZZ_CHECK(byName && byValue);
        }
    }

    bool sound = true;
    korvane::TextChecker checker([&](korvane::Finding&&) { sound = false; });
    platform::TStringList kept;
    korvane::DefinitionFilter filter(
        [&](std::string&& line, korvane::LinePlace place) {
            FUZZ_CHECK(place.number >= 1 && place.number <= size + 1);
            checker.Check(line, place);
            kept.Append(std::move(line));
        },
        true);
    filter.OnIndented([&](std::size_t line) { checker.Indented(line); });
    filter.Feed(bytes);
    filter.Finish();
    checker.Finish();
    // Raw bytes checked whole and in two pieces give the same findings, and
    // none where the lines have none, unless the file is no text.
    std::string whole, split;
    auto into = [](std::string& out) {
        return [&out](korvane::Finding&& f) { out += std::to_string(f.where) + ':' + f.message + '\n'; };
    };
    korvane::TextCheck wholeCheck(into(whole)), splitCheck(into(split));
    wholeCheck.Feed(bytes);
    wholeCheck.Finish();
    splitCheck.Feed(bytes.substr(0, size / 2));
    splitCheck.Feed(bytes.substr(size / 2));
    splitCheck.Finish();
    FUZZ_CHECK(whole == split);
    FUZZ_CHECK(whole.empty() || !sound || whole.rfind("0:", 0) == 0);
    if (sound) {
        const korvane::ComposedTable table = korvane::ComposeTable(kept);  // raises if it refuses
        FUZZ_CHECK(korvane::VerifyTable(table.bytes).empty());
    }
    return 0;
}
