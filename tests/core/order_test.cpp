// The sort of a write and its two orders: tied items stand where this
// quicksort leaves them, which stored tables rely on and which no standard
// sort reproduces.
#include "composer.h"
#include "layout.h"
#include "order.h"
#include "support.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace korvane;
using testing_support::ObjectNibbles;

TEST(QuickSort, LeavesTiedItemsWhereItsPartitioningPutsThem)
{
    // Items 0..n-1 that all compare equal: where they end depends only on
    // the partitioning.
    struct Case { int count; std::vector<int> order; };
    for (const Case& c : {Case{0, {}}, Case{1, {0}}, Case{2, {1, 0}}, Case{3, {2, 1, 0}}, Case{4, {2, 3, 0, 1}}}) {
        std::vector<int> items;
        for (int i = 0; i < c.count; ++i)
            items.push_back(i);
        // A range of a larger array, as the writer sorts each bucket list,
        // ends as the same items sorted on their own.
        std::vector<int> within{-1, -1};
        within.insert(within.end(), items.begin(), items.end());
        within.push_back(-1);
        QuickSort(items, [](int) { return 0; });
        EXPECT_EQ(items, c.order) << c.count << " items";
        QuickSort(within, 2, within.size() - 1, [](int) { return 0; });
        EXPECT_EQ(std::vector<int>(within.begin() + 2, within.end() - 1), c.order) << c.count << " items in a range";
        EXPECT_EQ(within.back(), -1);
    }
}

TEST(QuickSort, OrdersDistinctItems)
{
    std::vector<int> items{5, 3, 9, 1, 7, 3, 0, 8};
    QuickSort(items, [](int a) { return a; });
    EXPECT_EQ(items, (std::vector<int>{0, 1, 3, 3, 5, 7, 8, 9}));
}

TEST(QuickSort, AStandardSortWouldChangeTheValueIndexWritten)
{
    // Forty entries of one value: the index lists them in the quicksort's
    // order, which std::sort and std::stable_sort do not give.
    platform::TStringList lines;
    std::vector<ValueKey> keys;
    for (std::uint32_t i = 0; i < 40; ++i) {
        lines.Append("=N" + std::to_string(10 + i) + "\tEQU #7 *");
        keys.push_back(ValueKeyOf(7, i));
    }
    const auto less = [](ValueKey a, ValueKey b) { return CompareByValue(a, b) < 0; };
    std::vector<ValueKey> quick = keys, standard = keys, stable = keys;
    QuickSort(quick, [](ValueKey key) { return ValueOrderOf(key); });
    std::sort(standard.begin(), standard.end(), less);
    std::stable_sort(stable.begin(), stable.end(), less);
    EXPECT_NE(quick, standard);
    EXPECT_NE(quick, stable);

    const std::string nibbles = ObjectNibbles(ComposeTable(lines).bytes);
    const std::size_t index = 592 + 5 * 40;
    for (std::size_t c = 0; c < quick.size(); ++c) {
        const std::size_t offset = 1 + 13 * IndexOf(quick[c]);  // every record holds a 3-letter name
        EXPECT_EQ(nibbles.substr(index + 5 * c, 5), layout::NibbleField(static_cast<std::uint32_t>(offset), 5)) << c;
    }
}

namespace {

// The procedure as it reads, with no shortcut: what the sort must leave.
template <class T, class Key>
void PlainQuickSort(T* first, T* last, const Key& key)
{
    T* i;
    do {
        i = first;
        T* end = last;
        const auto pivot = key(first[(last - 1 - first) / 2]);
        do {
            while (key(*i) < pivot)
                ++i;
            while (pivot < key(end[-1]))
                --end;
            if (i < end)
                std::swap(*i++, *--end);
        } while (i < end);
        if (end - first > 1)
            PlainQuickSort(first, end, key);
        first = i;
    } while (last - i > 1);
}

struct Named {
    std::uint64_t prefix;
    std::uint32_t length;
    std::uint32_t index;
    bool operator==(const Named&) const = default;
};

}  // namespace

TEST(QuickSort, LeavesEveryItemWhereThePlainProcedureDoes)
{
    // Short ranges sorted by rank and long ones scanned by blocks must end
    // as the procedure leaves them, ties and all: shapes with many ties and
    // none, at lengths around where either shortcut starts.
    std::mt19937_64 random(48);
    const std::vector<std::function<std::uint32_t(std::size_t, std::size_t)>> shapes{
        [&](std::size_t, std::size_t) { return static_cast<std::uint32_t>(random()); },
        [&](std::size_t, std::size_t) { return static_cast<std::uint32_t>(random() % 2); },
        [&](std::size_t, std::size_t) { return static_cast<std::uint32_t>(random() % 7); },
        [](std::size_t, std::size_t) { return 5u; },
        [](std::size_t k, std::size_t) { return static_cast<std::uint32_t>(k); },
        [](std::size_t k, std::size_t n) { return static_cast<std::uint32_t>(n - k); },
        [](std::size_t k, std::size_t n) { return static_cast<std::uint32_t>(k < n / 2 ? k : n - k); },
        [](std::size_t k, std::size_t) { return static_cast<std::uint32_t>(k % 5); },
    };
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n <= 80; ++n)
        sizes.push_back(n);
    for (std::size_t n : {127, 128, 129, 255, 256, 257, 1000, 3526})
        sizes.push_back(n);
    for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
        for (const std::size_t n : sizes) {
            for (int round = 0; round < 3; ++round) {
                std::vector<ValueKey> values;
                std::vector<Named> names;
                for (std::size_t k = 0; k < n; ++k) {
                    const std::uint32_t v = shapes[shape](k, n);
                    values.push_back(ValueKeyOf(v & 0x7FFFFFFF, static_cast<std::uint32_t>(k)));
                    // Lengths tie with prefixes apart, and prefixes with lengths apart.
                    names.push_back(Named{v * 0x9E3779B97F4A7C15ull >> (v % 3 ? 0 : 60), v % 4, static_cast<std::uint32_t>(k)});
                }
                const auto byValue = [](ValueKey key) { return ValueOrderOf(key); };
                const auto byOrder = [](const Named& x) { return BucketOrderOf(x.length, x.prefix); };
                const auto byKey = [](const Named& x) { return BucketKey{x.length, x.prefix}; };
                std::vector<ValueKey> plainValues = values;
                std::vector<Named> plainNames = names, keyed = names;
                QuickSort(values, byValue);
                QuickSort(names, byOrder);
                QuickSort(keyed, byKey);
                if (n > 0) {
                    PlainQuickSort(plainValues.data(), plainValues.data() + n, byValue);
                    PlainQuickSort(plainNames.data(), plainNames.data() + n, byKey);
                }
                ASSERT_EQ(values, plainValues) << "shape " << shape << ", " << n << " values";
                ASSERT_EQ(names, plainNames) << "shape " << shape << ", " << n << " names";
                ASSERT_EQ(keyed, plainNames) << "shape " << shape << ", " << n << " names by BucketKey";
            }
        }
    }
}
