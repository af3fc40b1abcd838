#include "composer.h"

#include "definitionline.h"
#include "layout.h"
#include "tablelimits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace korvane {

namespace {

using namespace layout;

static_assert(kMaxNameLength <= 0xFFFF && kBuckets <= 0x100);
// Entry numbers and record offsets stay below the object's length.
static_assert(kMaxObjectNibbles <= 0xFFFFFFFF);

// A bucket list's item with its key beside it, so that the sort reads no
// entry: one bucket's items at a time, in a page used over again (convert
// of the largest list: 0.44M instructions in the bucket sorts reading keys
// through each entry's place, 0.35M so; all the buckets' items at once
// took 10 fresh pages more, 158 minor faults rather than 148).
struct BucketItem {
    std::uint64_t prefix;
    std::uint32_t length;
    std::uint32_t index;
};

// Each line of a sorted bucket list whose name an earlier line has, with
// the first such line. Equal names have equal keys, so they stand in one
// run of equal keys; names longer than the key's prefix may share a run
// without being equal, so a run is sorted by name.
void NoteRepeatedNames(const KeptLines& lines, const BucketItem* bucket, std::size_t size,
                       std::vector<std::uint32_t>& run, std::vector<std::pair<std::uint32_t, std::uint32_t>>& repeated)
{
    for (std::size_t k = 0; k < size;) {
        const BucketItem& key = bucket[k];
        std::size_t m = k + 1;
        while (m < size && bucket[m].prefix == key.prefix && bucket[m].length == key.length)
            ++m;
        if (m - k > 1) {
            run.clear();
            for (std::size_t j = k; j < m; ++j)
                run.push_back(bucket[j].index);
            std::sort(run.begin(), run.end(), [&](std::uint32_t x, std::uint32_t y) {
                const std::string_view a = lines.Name(x), c = lines.Name(y);
                return a != c ? a < c : x < y;
            });
            for (std::size_t first = 0, j = 1; j < run.size(); ++j) {
                if (lines.Name(run[j]) != lines.Name(run[first]))
                    first = j;
                else
                    repeated.emplace_back(run[j], run[first]);
            }
        }
        k = m;
    }
}

// The object's nibbles go straight into the packed bytes, zeroed first:
// no nibble text and no packing pass (docs/performance.md has the counts).
class PackedObject {
public:
    explicit PackedObject(unsigned char* bytes) : bytes_(bytes) {}
    // A field of width nibbles (at most 7, value known to fit) at nibble
    // `at`, least significant first: one unaligned 32-bit or into the
    // zeroed bytes, 4 bytes of slack past the end (ComposeTable/3526
    // callgrind: 1.03M instructions a nibble at a time).
    void Put(std::size_t at, std::uint32_t value, int width)
    {
        (void)width;
        unsigned char* out = bytes_ + (at >> 1);
        std::uint32_t word;
        std::memcpy(&word, out, sizeof word);
        word |= value << (4 * (at & 1));
        std::memcpy(out, &word, sizeof word);
    }
    // Name bytes as 2-nibble fields: at an even nibble a byte is itself.
    void PutBytes(std::size_t at, std::string_view name)
    {
        unsigned char* out = bytes_ + (at >> 1);
        if ((at & 1) == 0) {
            std::memcpy(out, name.data(), name.size());
            return;
        }
        // At an odd nibble the bytes go a nibble up, eight at a time as one
        // shifted word on little-endian machines (convert of the largest
        // list: 4.21M instructions, 4.17M so; callgrind).
        std::size_t k = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; name.size() - k >= 8; k += 8, out += 8) {
                std::uint64_t bytes, word;
                std::memcpy(&bytes, name.data() + k, sizeof bytes);
                std::memcpy(&word, out, sizeof word);
                word |= bytes << 4;
                std::memcpy(out, &word, sizeof word);
                out[8] = static_cast<unsigned char>(out[8] | bytes >> 60);
            }
        }
        for (; k < name.size(); ++k) {
            const auto b = static_cast<unsigned char>(name[k]);
            *out = static_cast<unsigned char>(*out | (b & 0xF) << 4);
            *++out = static_cast<unsigned char>(b >> 4);
        }
    }

private:
    unsigned char* bytes_;
};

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
    KeptLines kept;
    kept.Reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        kept.Add(lines[i], lineNumbers ? (*lineNumbers)[i] : i + 1);
        // Without notes the first line the format cannot hold is refused at once.
        if (!notes && !kept.Refusal().empty())
            throw ETableError(kept.Refusal());
    }
    return ComposeTable(kept, notes);
}

ComposedTable ComposeTable(const KeptLines& lines, LineNotes* notes)
{
    // Names and values were read as the lines were kept, so that nothing
    // the fields cannot hold is written anywhere: the format has no room for it.
    const std::size_t count = lines.Count();
    const int n = static_cast<int>(count);
    const KeptLine* const e = lines.Data();
    std::size_t bucketSizes[kBuckets] = {};
    for (std::size_t i = 0; i < count; ++i) {
        ++bucketSizes[e[i].bucket];
        if (notes && (e[i].flags & (KeptLines::kCut | KeptLines::kMisread))) {
            if (e[i].flags & KeptLines::kCut)
                notes->cut.push_back(static_cast<std::uint32_t>(i));
            if (e[i].flags & KeptLines::kMisread)
                notes->misread.push_back(static_cast<std::uint32_t>(i));
        }
    }
    const std::size_t t = layout::ObjectLength(count, lines.NameBytes());
    auto refuse = [&] {
        if (!lines.Refusal().empty())
            throw ETableError(lines.Refusal());
        if (t > kMaxObjectNibbles)
            throw ETableError(limits::Sentence(limits::TableTooLong(t)));
    };
    if (!notes)
        refuse();

    // The bucket lists, one after another in one array, each in line order
    // and then sorted in place. Equal names meet in a run of equal keys
    // there, which is where the notes find them.
    std::size_t bucketStart[kBuckets + 1] = {};
    for (int b = 0; b < kBuckets; ++b)
        bucketStart[b + 1] = bucketStart[b] + bucketSizes[b];
    // The bytes taken before the sort lists, which then land in what the
    // text's read gave back (convert of the largest list: 149 minor faults
    // taking them after, 142 so; fewest of 5, /usr/bin/time -f %R).
    ComposedTable table;
    if (lines.Refusal().empty() && t <= kMaxObjectNibbles)
        table.bytes.reserve(layout::FileLength(t) + sizeof(std::uint32_t));
    // Every place is written before it is read: not zeroed first (convert
    // of the largest list: 3.192M instructions zeroed, 3.175M so; callgrind).
    const std::unique_ptr<std::uint32_t[]> bucketed(new std::uint32_t[count]);
    {
        std::size_t next[kBuckets];
        std::copy(bucketStart, bucketStart + kBuckets, next);
        for (int i = 0; i < n; ++i)
            bucketed[next[e[i].bucket]++] = static_cast<std::uint32_t>(i);
    }
    {
        // Sorted on its own, a bucket's list stands as it would sorted in place.
        std::vector<BucketItem> bucket(*std::max_element(bucketSizes, bucketSizes + kBuckets));
        std::vector<std::uint32_t> run;
        for (int b = 0; b < kBuckets; ++b) {
            std::uint32_t* const list = bucketed.get() + bucketStart[b];
            const std::size_t size = bucketSizes[b];
            for (std::size_t k = 0; k < size; ++k)
                bucket[k] = BucketItem{e[list[k]].prefix, e[list[k]].nameLength, list[k]};
            QuickSort(bucket, 0, size, [](const BucketItem& item) { return BucketOrderOf(item.length, item.prefix); });
            for (std::size_t k = 0; k < size; ++k)
                list[k] = bucket[k].index;
            if (notes)
                NoteRepeatedNames(lines, bucket.data(), size, run, notes->repeated);
        }
    }
    if (notes) {
        std::sort(notes->repeated.begin(), notes->repeated.end());
        refuse();
    }

    const std::size_t header = kFileHeader.size();
    const std::size_t packed = PackedLength(t);
    table.bytes.assign(header + packed + sizeof(std::uint32_t), '\0');  // the slack of PackedObject::Put
    std::copy(kFileHeader.begin(), kFileHeader.end(), table.bytes.begin());
    PackedObject object(reinterpret_cast<unsigned char*>(table.bytes.data() + header));

    for (std::size_t k = 0; k < kFreshStart.size(); ++k)
        object.Put(k, static_cast<std::uint32_t>(HexDigitValue(kFreshStart[k])), 1);
    object.Put(kCountAt, static_cast<std::uint32_t>(n), kCountWidth);
    object.Put(kSizeAt, static_cast<std::uint32_t>(t - kSizeAt), kSizeWidth);
    const std::size_t base = RecordBaseAt(count);
    object.Put(base, static_cast<std::uint32_t>(HexDigitValue(kRecordBase)), 1);

    // The records in line order, each record's offset kept in its value
    // key: the sort compares values alone and moves keys by the comparisons
    // alone, so the order is what it is for keys of entry numbers, and the
    // bucket lists read the offsets from the keys before it (with an array
    // of offsets besides, convert of the largest list took 4.17M
    // instructions, 4.14M so; callgrind).
    std::vector<ValueKey> all;
    all.reserve(count);
    std::uint32_t r = kFirstRecordOffset;
    for (std::size_t i = 0; i < count; ++i) {
        all.push_back(ValueKeyOf(e[i].value, r));
        const std::size_t record = base + r;
        // Value and name length as one field, the length above (convert of
        // the largest list: 3.175M instructions as two, 3.161M so; callgrind).
        static_assert(kValueWidth + kNameLengthWidth <= 7 && kRecordNameAt == kValueWidth + kNameLengthWidth);
        object.Put(record, e[i].value | std::uint32_t{e[i].nameLength} << (4 * kValueWidth),
                   kValueWidth + kNameLengthWidth);
        object.PutBytes(record + kRecordNameAt, lines.Name(i));
        r += static_cast<std::uint32_t>(RecordLength(e[i].nameLength));
    }

    std::size_t p = kBucketListsAt;
    for (int b = 0; b < kBuckets; ++b) {
        const std::size_t slot = SlotAt(b);
        object.Put(slot, static_cast<std::uint32_t>(p - slot), kSlotWidth);
        for (std::size_t k = bucketStart[b]; k < bucketStart[b + 1]; ++k) {
            object.Put(p, IndexOf(all[bucketed[k]]), kOffsetWidth);
            p += kOffsetWidth;
        }
        p += kOffsetWidth;  // the terminator, zeros as the bytes stand
    }
    // Each key carries its value below the offset, so a comparison reads no
    // other memory (docs/performance.md).
    QuickSort(all, [](ValueKey key) { return ValueOrderOf(key); });
    p = IndexAt(count);
    for (const ValueKey key : all) {
        object.Put(p, IndexOf(key), kOffsetWidth);
        p += kOffsetWidth;
    }

    table.bytes.resize(header + packed);
    table.entries = n;
    table.length = static_cast<long>(t);
    for (int b = 0; b < kBuckets; ++b) {
        table.moyenne += ' ';
        table.moyenne += std::to_string(bucketSizes[b]);
    }
    return table;
}

}  // namespace korvane
