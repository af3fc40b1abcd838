// Definition lines written as a table and read back give the same entries, as
// a multiset, in value order; lines the format cannot hold are refused with
// the message of the first one, before anything is composed.
#include "composer.h"
#include "definitionline.h"
#include "entry_stream.h"
#include "fuzz_check.h"
#include "layout.h"
#include "reader.h"
#include "structuredump.h"
#include "tablelimits.h"
#include "commands.h"
#include "lists.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace limits = korvane::limits;

// Entries are tried in input order, value before name, so the first bad entry decides the message,
// numbered from 1. The length sum is judged only once every entry has passed, and an empty result
// means the table must be composed.
std::string ExpectedRefusal(const std::vector<fuzz_stream::Entry>& entries)
{
    // An empty table takes 593 nibbles; each entry adds 17 and two per name byte, so one entry
    // named A gives 593 + 19 = 612.
    long length = 593;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.value > limits::kMaxValue)
            return limits::OnLine(i + 1, limits::ValueTooLarge(e.value));
        if (e.name.size() > limits::kMaxNameLength)
            return limits::OnLine(i + 1, limits::NameTooLong(e.name.size()));
        length += 17 + 2 * static_cast<long>(e.name.size());
    }
    if (length > static_cast<long>(limits::kMaxObjectNibbles))
        return limits::Sentence(limits::TableTooLong(static_cast<std::size_t>(length)));
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<fuzz_stream::Entry> entries = fuzz_stream::Decode(data, size);
    platform::TStringList lines;
    for (const auto& e : entries)
        lines.Append(e.line);
    const std::string refusal = ExpectedRefusal(entries);

    korvane::ComposedTable table;
    // Only the composing may refuse: an ETableError from the reading or listing below escapes this
    // handler and stops the run.
    try {
        table = korvane::ComposeTable(lines);
    } catch (const korvane::ETableError& e) {
        FUZZ_CHECK(e.Message() == refusal);
        return 0;
    }
    FUZZ_CHECK(refusal.empty());
    const auto n = static_cast<int>(entries.size());
    FUZZ_CHECK(table.length == korvane::ObjectLength(lines));
    // Halving rounds down and one byte is added: 593 nibbles give 8 + 296 + 1 = 305 bytes, 612
    // give 8 + 306 + 1 = 315.
    FUZZ_CHECK(table.bytes.size() == 8 + static_cast<std::size_t>(table.length / 2) + 1);

    platform::TStringList read;
    read = korvane::LoadList(korvane::TableBytes(table.bytes));
    FUZZ_CHECK(read.Count() == n);

    std::vector<std::string> expected, got;
    for (const auto& e : entries)
        expected.push_back(korvane::DefLine(e.name, e.value));
    for (int i = 0; i < read.Count(); ++i) {
        got.push_back(read.Strings(i));
        // Equal values may be neighbours, hence <=. This has to run before the sort below, which
        // loses the order read.
        if (i > 0)
            FUZZ_CHECK(korvane::DefValue(read.Strings(i - 1)) <= korvane::DefValue(read.Strings(i)));
    }
    // Sorting both sides leaves the order among equal values free while still counting duplicates.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    FUZZ_CHECK(expected == got);

    // Every table the writer makes can be listed, down to its last record.
    const std::vector<std::string> listing = korvane::ListStructure(korvane::TableBytes(table.bytes));
    // With n = 0 this is 18 lines; with n = 20 it is 1 + 8 + 8 + 3 + 20 = 40.
    FUZZ_CHECK(listing.size() == static_cast<std::size_t>(1 + 8 + 8 + (n / 8 + 1) + n));
    return 0;
}
