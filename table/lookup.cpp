/*
 * Answers name and value queries by following offsets through the expanded object, and builds
 * entries from the records it meets. The constructor fixes the length and entry count that the
 * bounds checks and the binary search rely on. A name goes from slot to bucket list to records, a
 * value from the index to records; a read that would cross the object's end refuses the table.
 */
#include "lookup.h"

#include "order.h"
#include "layout.h"

namespace korvane {

using namespace layout;

TableLookup::TableLookup(const TableBytes& table) : object_(table.Object())
{
    // Must come first: Length and Count read fixed fields that shorter data would not hold.
    object_.RequireReadable();
    length_ = object_.Length();
    n_ = object_.Count();
}

// Every field a lookup follows is checked against the object's end.
std::uint32_t TableLookup::Field(std::size_t at, int width) const
{
    if (!object_.Fits(at, static_cast<std::size_t>(width), length_))
        object_.Refuse();
    return object_.Field(at, width);
}

std::size_t TableLookup::RecordAt(std::size_t offsetAt) const
{
    return object_.Base() + Field(offsetAt, kOffsetWidth);
}

TableEntry TableLookup::EntryAt(std::size_t record)
{
    ++recordsRead_;
    // Name and Value check no bounds themselves.
    if (!object_.RecordFits(record, length_))
        object_.Refuse();
    return TableEntry{object_.Name(record), object_.Value(record)};
}

std::vector<TableEntry> TableLookup::ByName(std::string_view name)
{
    const int bucket = BucketOf(name);
    std::vector<TableEntry> found;
    // A slot counts from its own position: slot 0, at 16, holding 256 leads to 272.
    std::size_t p = SlotAt(bucket) + Field(SlotAt(bucket), kSlotWidth);
    const bool ended = object_.WalkList(p, length_, [&](std::size_t at) {
        TableEntry entry = EntryAt(object_.RecordAt(at));
        if (entry.name == name)
            found.push_back(std::move(entry));
    });
    if (!ended)
        object_.Refuse();
    return found;
}

std::vector<TableEntry> TableLookup::ByValue(std::uint32_t value)
{
    const std::size_t index = IndexAt(n_);
    auto valueOf = [&](std::size_t c) {
        ++recordsRead_;
        return Field(RecordAt(index + kOffsetWidth * c), kValueWidth);
    };
    // The first place whose value is not below the one sought.
    std::size_t lo = 0, hi = n_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // On values 3, 5, 5, 9 a search for 5 ends at place 1, the first of the ties.
        if (CompareByValue(ValueKeyOf(valueOf(mid), 0), ValueKeyOf(value, 0)) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::vector<TableEntry> found;
    for (std::size_t c = lo; c < n_; ++c) {
        TableEntry entry = EntryAt(RecordAt(index + kOffsetWidth * c));
        if (entry.value != value)
            break;
        found.push_back(std::move(entry));
    }
    return found;
}

}  // namespace korvane
