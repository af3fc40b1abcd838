// The two orders of a table and the sort that applies them. The bucket
// lists stand in name order and the value index in value order, and both
// orders have ties: entries of one value, names of one length and prefix.
// Tied entries stand where this quicksort leaves them, and stored tables
// were written so, so it must stay exactly this procedure: pivot taken by
// value from the middle, recursion on the left, loop on the right. A
// tidy-up to std::sort or std::stable_sort would move tied entries and
// change the bytes written (order_test pins it).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// The value index sorts keys that carry the entry's number above the
// value, and compares the values alone, as signed 32-bit numbers. The
// value in the low half is read by the sort without a shift (convert of
// the largest list: 0.42M instructions in the value sort with it in the
// high half, 0.37M so; callgrind).
using ValueKey = std::uint64_t;
static_assert(sizeof(ValueKey) * 8 >= 64, "a value key holds index << 32 | value");
constexpr ValueKey ValueKeyOf(std::uint32_t value, std::uint32_t index) { return ValueKey{index} << 32 | value; }
constexpr std::uint32_t IndexOf(ValueKey key) { return static_cast<std::uint32_t>(key >> 32); }
// What a value key is sorted by. Values compare as signed 32-bit numbers;
// the writer refuses any that would make this differ from the unsigned order.
constexpr std::int32_t ValueOrderOf(ValueKey key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key)); }
inline int CompareByValue(ValueKey a, ValueKey b)
{
    const auto va = ValueOrderOf(a);
    const auto vb = ValueOrderOf(b);
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

// Within a bucket a name's place is given by its key: its length, then its
// first eight bytes reversed; names equal in both compare equal.
struct BucketKey {
    std::size_t length;
    std::uint64_t prefix;
};
inline BucketKey BucketKeyOf(std::string_view name)
{
    // The reversed prefix packed with its first compared byte highest:
    // for names of one length, comparing the numbers compares the bytes.
    BucketKey key{name.size(), 0};
    const std::size_t m = name.size() < 8 ? name.size() : 8;
    for (std::size_t j = 0; j < m; ++j)
        key.prefix |= std::uint64_t{static_cast<unsigned char>(name[m - 1 - j])} << (8 * (7 - j));
    return key;
}
inline bool operator<(const BucketKey& a, const BucketKey& b)
{
    return a.length != b.length ? a.length < b.length : a.prefix < b.prefix;
}
inline int CompareInBucket(const BucketKey& a, const BucketKey& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// What the writer sorts a bucket list by: BucketKey as one number where the
// compiler has 128-bit ones, compared in one step rather than two (the
// largest list's bucket sorts: 131 us with BucketKey, 85 us so, both
// shortcuts on; a shuffled bench of 64 lists of 55).
#if defined(__SIZEOF_INT128__)
__extension__ using BucketOrder = unsigned __int128;
constexpr BucketOrder BucketOrderOf(std::size_t length, std::uint64_t prefix)
{
    static_assert(sizeof(std::size_t) <= 8);
    return BucketOrder{length} << 64 | prefix;
}
#else
using BucketOrder = BucketKey;
constexpr BucketOrder BucketOrderOf(std::size_t length, std::uint64_t prefix) { return {length, prefix}; }
#endif

namespace detail {
// The procedure spends its time in the scans' unforeseeable exits (the
// value sort of the largest table: 16 us sorted, 190 us shuffled), so two
// parts of it run without them, each ending as the procedure would:
//
// - A range of distinct keys has one sorted order, whatever sorts it, so a
//   short one is sorted by counting each item's rank, and left to the
//   procedure when two keys tie.
// - While the two scans are far apart, a stop depends on its item alone: the
//   left scan stops at items not below the pivot, the right one at items not
//   above it, and the k-th stops of each are swapped. The stops of a block
//   of items at each end are found with no branch per item and swapped in
//   pairs, and the scans go on from the first stop left unpaired.
//
// (convert of the largest list: its bucket sorts 164 us and its value sort
// 217 us plainly, 104 us and 100 us so; timed in the run, medians of 200.)
inline constexpr std::ptrdiff_t kRankedRange = 24;
inline constexpr std::ptrdiff_t kScanBlock = 16;

// Sorts a range of at most kRankedRange items whose keys all differ; false,
// the range left as it was, when two tie.
template <class T, class Key>
bool SortDistinct(T* first, std::ptrdiff_t size, const Key& key)
{
    using K = decltype(key(*first));
    K keys[kRankedRange];
    for (std::ptrdiff_t k = 0; k < size; ++k)
        keys[k] = key(first[k]);
    unsigned char rank[kRankedRange];
    std::uint64_t ranks = 0;
    for (std::ptrdiff_t k = 0; k < size; ++k) {
        unsigned below = 0;
        for (std::ptrdiff_t j = 0; j < size; ++j)
            below += keys[j] < keys[k];
        rank[k] = static_cast<unsigned char>(below);
        ranks |= std::uint64_t{1} << below;
    }
    if (ranks != (std::uint64_t{1} << size) - 1)
        return false;  // a tie: two items share a rank
    T sorted[kRankedRange];
    for (std::ptrdiff_t k = 0; k < size; ++k)
        sorted[rank[k]] = first[k];
    std::copy(sorted, sorted + size, first);
    return true;
}

// Pairs the stops of both scans, block by block, while two blocks fit
// between them; leaves i and end where the procedure's scans would resume.
template <class T, class Key, class K>
void PairStops(T*& i, T*& end, const K& pivot, const Key& key)
{
    unsigned char left[kScanBlock], right[kScanBlock];
    std::ptrdiff_t leftCount = 0, rightCount = 0, leftNext = 0, rightNext = 0;
    while (end - i >= 2 * kScanBlock) {
        if (leftCount == 0) {
            leftNext = 0;
            for (std::ptrdiff_t k = 0; k < kScanBlock; ++k) {
                left[leftCount] = static_cast<unsigned char>(k);
                leftCount += !(key(i[k]) < pivot);
            }
        }
        if (rightCount == 0) {
            rightNext = 0;
            for (std::ptrdiff_t k = 0; k < kScanBlock; ++k) {
                right[rightCount] = static_cast<unsigned char>(k);
                rightCount += !(pivot < key(end[-1 - k]));
            }
        }
        const std::ptrdiff_t pairs = std::min(leftCount, rightCount);
        for (std::ptrdiff_t k = 0; k < pairs; ++k)
            std::swap(i[left[leftNext + k]], end[-1 - right[rightNext + k]]);
        leftCount -= pairs;
        rightCount -= pairs;
        leftNext += pairs;
        rightNext += pairs;
        if (leftCount == 0)
            i += kScanBlock;
        if (rightCount == 0)
            end -= kScanBlock;
    }
    if (leftCount > 0)
        i += left[leftNext];
    if (rightCount > 0)
        end -= right[rightNext];
}

// On [first, last) of the items' own array, last standing one past the
// procedure's j (which may pass one below the range). The key of each item
// is read once into a local before it is compared: GCC then keeps the scans
// to a load, a comparison and a step (the two sorts of the largest table:
// 1.13M instructions comparing items in place, 0.86M so; callgrind).
template <class T, class Key>
void QuickSort(T* first, T* last, const Key& key)
{
    T* i;
    do {
        if (last - first <= kRankedRange && SortDistinct(first, last - first, key))
            return;
        i = first;
        T* end = last;
        const auto pivot = key(first[(last - 1 - first) / 2]);
        PairStops(i, end, pivot, key);
        do {
            for (auto k = key(*i); k < pivot; k = key(*i))
                ++i;
            for (auto k = key(end[-1]); pivot < k; k = key(end[-1]))
                --end;
            if (i < end) {
                std::swap(*i, end[-1]);
                ++i;
                --end;
            }
        } while (i < end);
        if (end - first > 1)
            QuickSort(first, end, key);
        first = i;
    } while (last - i > 1);
}
}  // namespace detail

// Sorts items[first, last) in place by key(item), keys compared with <,
// leaving tied items where the procedure above puts them: as they would
// stand had the range been sorted on its own.
template <class T, class Key>
void QuickSort(std::vector<T>& items, std::size_t first, std::size_t last, Key key)
{
    if (first < last)
        detail::QuickSort(items.data() + first, items.data() + last, key);
}

template <class T, class Key>
void QuickSort(std::vector<T>& items, Key key)
{
    QuickSort(items, 0, items.size(), key);
}

}  // namespace korvane
