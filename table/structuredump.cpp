#include "structuredump.h"

#include "layout.h"
#include "object.h"

#include <utility>

namespace korvane {

using namespace layout;

namespace {

// Slots, bucket lists and index offsets are listed this many to a line.
constexpr int kPerLine = 8;

}  // namespace

std::vector<std::string> ListStructure(const TableBytes& table)
{
    const TableObject& object = table.Object();
    const std::string_view text = object.Digits();
    const std::size_t count = object.Data();
    // Every read is checked against the data before it is made.
    auto take = [&](std::size_t p, std::size_t w) {
        if (!object.Fits(p, w, count))
            object.Refuse();
        return text.substr(p, w);
    };

    std::vector<std::string> listing;
    listing.push_back(std::string(take(0, kHeaderNibbles)));

    take(kSlotsAt, kBucketListsAt - kSlotsAt);
    for (int i = 0; i < kBuckets / kPerLine; ++i) {
        std::string line;
        for (int j = 0; j < kPerLine; ++j) {
            line += text.substr(SlotAt(kPerLine * i + j), kSlotWidth);
            line += ' ';
        }
        listing.push_back(std::move(line));
    }

    // The walk follows the terminators, not the slots.
    std::size_t p = kBucketListsAt;
    for (int i = 0; i < kBuckets / kPerLine; ++i) {
        std::string line;
        for (int j = 0; j < kPerLine; ++j) {
            const bool ended = object.WalkList(p, count, [&](std::size_t at) {
                line += text.substr(at, kOffsetWidth);
                line += ' ';
            });
            if (!ended)
                object.Refuse();
            line += kTerminator;
            line += ' ';
        }
        listing.push_back(std::move(line));
    }

    const std::size_t n = object.Count();
    take(p, kOffsetWidth * n);
    std::string line;
    for (std::size_t c = 1; c <= n; ++c, p += kOffsetWidth) {
        line += text.substr(p, kOffsetWidth);
        line += ' ';
        if (c % kPerLine == 0)
            listing.push_back(std::exchange(line, std::string()));
    }
    listing.push_back(std::move(line));

    // Records run to the object's end as its size field gives it, or to the
    // end of the data, and only whole records are listed.
    const std::size_t end = object.End();
    std::string name;
    for (p += 1; object.RecordFits(p, end); p = object.RecordEnd(p)) {  // past the record base
        object.NameInto(p, name);
        std::string record;
        record.reserve(kValueWidth + 1 + name.size());
        AppendHex(record, object.Value(p), kValueWidth);
        record += ' ';
        record += name;
        listing.push_back(std::move(record));
    }

    return listing;
}

}  // namespace korvane
