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

// The value index sorts keys that carry the value above the entry's
// number, and compares the values alone, as signed 32-bit numbers.
using ValueKey = std::uint64_t;
static_assert(sizeof(ValueKey) * 8 >= 64, "a value key holds value << 32 | index");
constexpr ValueKey ValueKeyOf(std::uint32_t value, std::uint32_t index) { return ValueKey{value} << 32 | index; }
constexpr std::uint32_t IndexOf(ValueKey key) { return static_cast<std::uint32_t>(key); }
// Inline, as each sort calls them n log n times.
inline int CompareByValue(ValueKey a, ValueKey b)
{
    // Values compare as signed 32-bit numbers; the writer refuses any that
    // would make this differ from the unsigned order.
    const auto va = static_cast<std::int32_t>(a >> 32);
    const auto vb = static_cast<std::int32_t>(b >> 32);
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
inline int CompareInBucket(const BucketKey& a, const BucketKey& b)
{
    if (a.length != b.length)
        return a.length < b.length ? -1 : 1;
    return a.prefix < b.prefix ? -1 : (a.prefix > b.prefix ? 1 : 0);
}

namespace detail {
// On the items' own array, its indices signed as the procedure has them (j
// may pass below the range): the two sorts of the largest table took 1.23M
// instructions through the vector, 1.13M so (callgrind).
template <class T, class Compare>
void QuickSort(T* items, std::ptrdiff_t lo, std::ptrdiff_t hi, Compare& compare)
{
    std::ptrdiff_t i;
    do {
        i = lo;
        std::ptrdiff_t j = hi;
        const T pivot = items[(lo + hi) / 2];
        do {
            while (compare(items[i], pivot) < 0)
                ++i;
            while (compare(items[j], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j)
            QuickSort(items, lo, j, compare);
        lo = i;
    } while (i < hi);
}
}  // namespace detail

// Sorts items[first, last) in place by compare (negative, zero or
// positive), leaving tied items where the procedure above puts them: as
// they would stand had the range been sorted on its own.
template <class T, class Compare>
void QuickSort(std::vector<T>& items, std::size_t first, std::size_t last, Compare compare)
{
    if (first < last)
        detail::QuickSort(items.data(), static_cast<std::ptrdiff_t>(first), static_cast<std::ptrdiff_t>(last) - 1,
                          compare);
}

template <class T, class Compare>
void QuickSort(std::vector<T>& items, Compare compare)
{
    QuickSort(items, 0, items.size(), compare);
}

}  // namespace korvane
