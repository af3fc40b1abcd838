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
