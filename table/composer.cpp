#include "composer.h"

#include "definitionline.h"
#include "layout.h"
#include "tablelimits.h"

#include <algorithm>
#include <vector>

namespace korvane {

namespace {

using namespace layout;

// One entry of a write, kept small: a fresh page costs more than finding
// the name in its line again (docs/performance.md has the figures).
struct Entry {
    std::uint64_t prefix = 0;  // of the bucket key
    std::uint32_t value = 0;
    std::uint32_t offset = 0;  // of the record
    std::uint16_t length = 0;  // of the name
    std::uint8_t bucket = 0;
};
static_assert(sizeof(Entry) == 24);
static_assert(kMaxNameLength <= 0xFFFF && kBuckets <= 0x100);
// Entry numbers and record offsets stay below the object's length.
static_assert(kMaxObjectNibbles <= 0xFFFFFFFF);

// Each line whose name an earlier line has, with the first such line, in
// line order. Equal names have equal keys, so they stand in one run of
// equal keys of a sorted bucket list; names longer than the key's prefix
// may share a run without being equal, so a run is sorted by name.
void NoteRepeatedNames(std::span<const std::string> lines, const Entry* e, const std::vector<std::uint32_t>& bucketed,
                       const std::size_t* bucketStart, std::vector<std::pair<std::uint32_t, std::uint32_t>>& repeated)
{
    std::vector<std::uint32_t> run;
    for (int b = 0; b < kBuckets; ++b) {
        for (std::size_t k = bucketStart[b]; k < bucketStart[b + 1];) {
            const Entry& key = e[bucketed[k]];
            std::size_t m = k + 1;
            while (m < bucketStart[b + 1] && e[bucketed[m]].prefix == key.prefix && e[bucketed[m]].length == key.length)
                ++m;
            if (m - k > 1) {
                run.assign(bucketed.begin() + static_cast<std::ptrdiff_t>(k),
                           bucketed.begin() + static_cast<std::ptrdiff_t>(m));
                std::sort(run.begin(), run.end(), [&](std::uint32_t x, std::uint32_t y) {
                    const std::string_view a = NameIn(lines[x]), c = NameIn(lines[y]);
                    return a != c ? a < c : x < y;
                });
                for (std::size_t first = 0, j = 1; j < run.size(); ++j) {
                    if (NameIn(lines[run[j]]) != NameIn(lines[run[first]]))
                        first = j;
                    else
                        repeated.emplace_back(run[j], run[first]);
                }
            }
            k = m;
        }
    }
    std::sort(repeated.begin(), repeated.end());
}

}  // namespace

long ObjectLength(std::span<const std::string> lines)
{
    std::size_t nameBytes = 0;
    for (const std::string& line : lines)
        nameBytes += NameIn(line).size();
    return static_cast<long>(layout::ObjectLength(lines.size(), nameBytes));
}

ComposedTable ComposeTable(std::span<const std::string> lines, const std::vector<std::size_t>* lineNumbers,
                           LineNotes* notes)
{
    // Names and values first, so that nothing the fields cannot hold is
    // written anywhere: the format has no room for it.
    const int n = static_cast<int>(lines.size());
    const auto count = static_cast<std::size_t>(n);
    std::vector<Entry> entries(count);
    std::size_t bucketSizes[kBuckets] = {};
    std::size_t nameBytes = 0;
    std::string refusal;  // of the first line the format cannot hold
    for (int i = 0; i < n; ++i) {
        const std::string_view line = lines[static_cast<std::size_t>(i)];
        Entry& entry = entries[static_cast<std::size_t>(i)];
        const std::string_view name = NameIn(line);
        // In a line that begins with "=", "EQU #" cannot start before the
        // name's last two characters: its space would have ended the name.
        const bool kept = !line.empty() && line[0] == '=';
        const ValueText value = ValueTextFrom(line, kept && name.size() > 2 ? name.size() - 2 : 0);
        entry.value = value.value;
        if (notes && !ReadsAsWritten(line, name.size(), value))
            notes->misread.push_back(static_cast<std::uint32_t>(i));
        if (refusal.empty() && (entry.value > kMaxValue || name.size() > kMaxNameLength)) {
            const std::size_t number =
                lineNumbers ? (*lineNumbers)[static_cast<std::size_t>(i)] : static_cast<std::size_t>(i) + 1;
            refusal = limits::OnLine(number, entry.value > kMaxValue ? limits::ValueTooLarge(entry.value)
                                                                     : limits::NameTooLong(name.size()));
            if (!notes)
                throw ETableError(refusal);
        }
        nameBytes += name.size();
        entry.length = static_cast<std::uint16_t>(name.size());
        entry.prefix = BucketKeyOf(name).prefix;
        entry.bucket = static_cast<std::uint8_t>(BucketOf(name));
        ++bucketSizes[entry.bucket];
    }
    const std::size_t t = layout::ObjectLength(count, nameBytes);
    auto refuse = [&] {
        if (!refusal.empty())
            throw ETableError(refusal);
        if (t > kMaxObjectNibbles)
            throw ETableError(limits::Sentence(limits::TableTooLong(t)));
    };
    if (!notes)
        refuse();

    // The bucket lists, one after another in one array, each in line order
    // and then sorted in place. Equal names meet in a run of equal keys
    // there, which is where the notes find them.
    const Entry* const e = entries.data();
    std::size_t bucketStart[kBuckets + 1] = {};
    for (int b = 0; b < kBuckets; ++b)
        bucketStart[b + 1] = bucketStart[b] + bucketSizes[b];
    std::vector<std::uint32_t> bucketed(count);
    {
        std::size_t next[kBuckets];
        std::copy(bucketStart, bucketStart + kBuckets, next);
        for (int i = 0; i < n; ++i)
            bucketed[next[e[i].bucket]++] = static_cast<std::uint32_t>(i);
    }
    auto inBucket = [e](std::uint32_t a, std::uint32_t b) {
        return CompareInBucket({e[a].length, e[a].prefix}, {e[b].length, e[b].prefix});
    };
    for (int b = 0; b < kBuckets; ++b)
        QuickSort(bucketed, bucketStart[b], bucketStart[b + 1], inBucket);
    if (notes) {
        NoteRepeatedNames(lines, e, bucketed, bucketStart, notes->repeated);
        refuse();
    }

    // The working text sits right after the file header in the result and
    // is packed in place, so the file's bytes need no buffer of their own.
    const std::size_t header = kFileHeader.size();
    ComposedTable table;
    table.bytes.assign(header + kWorkingTextSize, '0');
    std::copy(kFileHeader.begin(), kFileHeader.end(), table.bytes.begin());
    char* const text = table.bytes.data() + header;

    std::copy(kFreshStart.begin(), kFreshStart.end(), text);
    PutField(text + kCountAt, static_cast<std::uint32_t>(n), kCountWidth);
    const std::size_t base = RecordBaseAt(count);
    text[base] = kRecordBase;

    std::uint32_t r = kFirstRecordOffset;
    for (int i = 0; i < n; ++i) {
        Entry& entry = entries[static_cast<std::size_t>(i)];
        const std::string_view name = NameIn(lines[static_cast<std::size_t>(i)]);
        entry.offset = r;
        char* record = text + base + r;
        PutField(record, entry.value, kValueWidth);
        PutField(record + kValueWidth, static_cast<std::uint32_t>(name.size()), kNameLengthWidth);
        for (std::size_t k = 0; k < name.size(); ++k)
            PutField(record + RecordLength(k), static_cast<unsigned char>(name[k]), kByteWidth);
        r += static_cast<std::uint32_t>(RecordLength(name.size()));
    }

    // The entries stand in for the names list: each holds its value and
    // bucket key, so the orders are compared without copying a name.
    // Each key of the value sort carries its value above its entry number,
    // so a comparison reads no other memory (docs/performance.md); the sort
    // moves keys by comparison results alone, so the order is the same.
    std::vector<ValueKey> all;
    all.reserve(count);
    for (int i = 0; i < n; ++i)
        all.push_back(ValueKeyOf(e[i].value, static_cast<std::uint32_t>(i)));
    QuickSort(all, [](ValueKey a, ValueKey b) { return CompareByValue(a, b); });

    PutField(text + kSizeAt, static_cast<std::uint32_t>(t - kSizeAt), kSizeWidth);

    std::size_t p = kBucketListsAt;
    for (int b = 0; b < kBuckets; ++b) {
        const std::size_t slot = SlotAt(b);
        PutField(text + slot, static_cast<std::uint32_t>(p - slot), kSlotWidth);
        for (std::size_t k = bucketStart[b]; k < bucketStart[b + 1]; ++k) {
            PutField(text + p, e[bucketed[k]].offset, kOffsetWidth);
            p += kOffsetWidth;
        }
        std::copy(kTerminator.begin(), kTerminator.end(), text + p);
        p += kOffsetWidth;
    }
    p = IndexAt(count);
    for (const ValueKey key : all) {
        PutField(text + p, e[IndexOf(key)].offset, kOffsetWidth);
        p += kOffsetWidth;
    }

    table.entries = n;
    table.length = static_cast<long>(t);
    const std::size_t packed = PackedLength(t);
    PackInPlace(text, packed);
    table.bytes.resize(header + packed);
    for (int b = 0; b < kBuckets; ++b) {
        table.moyenne += ' ';
        table.moyenne += std::to_string(bucketSizes[b]);
    }
    return table;
}

}  // namespace korvane
