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

}  // namespace

long ObjectLength(std::span<const std::string_view> lines)
{
    std::size_t nameBytes = 0;
    for (const std::string_view line : lines)
        nameBytes += NameIn(line).size();
    return static_cast<long>(layout::ObjectLength(lines.size(), nameBytes));
}

ComposedTable ComposeTable(std::span<const std::string_view> lines, const std::vector<std::size_t>* lineNumbers)
{
    // Names and values first, so that nothing the fields cannot hold is
    // written anywhere: the format has no room for it.
    const int n = static_cast<int>(lines.size());
    const auto count = static_cast<std::size_t>(n);
    std::vector<Entry> entries(count);
    int bucketSizes[kBuckets] = {};
    std::size_t nameBytes = 0;
    for (int i = 0; i < n; ++i) {
        const std::string_view line = lines[static_cast<std::size_t>(i)];
        Entry& entry = entries[static_cast<std::size_t>(i)];
        const std::string_view name = NameIn(line);
        // In a line that begins with "=", "EQU #" cannot start before the
        // name's last two characters: its space would have ended the name.
        const bool kept = !line.empty() && line[0] == '=';
        entry.value = ValueFrom(line, kept && name.size() > 2 ? name.size() - 2 : 0);
        const std::size_t number = lineNumbers ? (*lineNumbers)[static_cast<std::size_t>(i)] : static_cast<std::size_t>(i) + 1;
        if (entry.value > kMaxValue)
            throw ETableError(limits::OnLine(number, limits::ValueTooLarge(entry.value)));
        if (name.size() > kMaxNameLength)
            throw ETableError(limits::OnLine(number, limits::NameTooLong(name.size())));
        nameBytes += name.size();
        entry.length = static_cast<std::uint16_t>(name.size());
        entry.prefix = BucketKeyOf(name).prefix;
        entry.bucket = static_cast<std::uint8_t>(BucketOf(name));
        ++bucketSizes[entry.bucket];
    }
    const std::size_t t = layout::ObjectLength(count, nameBytes);
    if (t > kMaxObjectNibbles)
        throw ETableError(limits::Sentence(limits::TableTooLong(t)));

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

    std::vector<std::uint32_t> buckets[kBuckets];
    for (int b = 0; b < kBuckets; ++b)
        buckets[b].reserve(static_cast<std::size_t>(bucketSizes[b]));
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
        buckets[entry.bucket].push_back(static_cast<std::uint32_t>(i));
    }

    // The entries stand in for the names list: each holds its value and
    // bucket key, so the orders are compared without copying a name.
    // Each key of the value sort carries its value above its entry number,
    // so a comparison reads no other memory (docs/performance.md); the sort
    // moves keys by comparison results alone, so the order is the same.
    const Entry* const e = entries.data();
    std::vector<ValueKey> all;
    all.reserve(count);
    for (int i = 0; i < n; ++i)
        all.push_back(ValueKeyOf(e[i].value, static_cast<std::uint32_t>(i)));
    QuickSort(all, [](ValueKey a, ValueKey b) { return CompareByValue(a, b); });
    for (auto& bucket : buckets)
        QuickSort(bucket, [e](std::uint32_t a, std::uint32_t b) {
            return CompareInBucket({e[a].length, e[a].prefix}, {e[b].length, e[b].prefix});
        });

    PutField(text + kSizeAt, static_cast<std::uint32_t>(t - kSizeAt), kSizeWidth);

    std::size_t p = kBucketListsAt;
    for (int b = 0; b < kBuckets; ++b) {
        const std::size_t slot = SlotAt(b);
        PutField(text + slot, static_cast<std::uint32_t>(p - slot), kSlotWidth);
        for (const std::uint32_t i : buckets[b]) {
            PutField(text + p, e[i].offset, kOffsetWidth);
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
        table.moyenne += std::to_string(buckets[b].size());
    }
    return table;
}

}  // namespace korvane
