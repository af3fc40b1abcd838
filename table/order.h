// The two orders of a table and the sort that applies them. The bucket
// lists stand in name order and the value index in value order, and both
// orders have ties: entries of one value, names of one length and prefix.
// Tied entries stand where this quicksort leaves them, and stored tables
// were written so, so it must stay exactly this procedure: pivot taken by
// value from the middle, recursion on the left, loop on the right. A
// tidy-up to std::sort or std::stable_sort would move tied entries and
// change the bytes written (order_test pins it).
#pragma once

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

namespace detail {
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
        i = first;
        T* end = last;
        const auto pivot = key(first[(last - 1 - first) / 2]);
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
