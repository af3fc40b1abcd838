// Composing a table file from definition lines: the records in line order,
// each bucket list in name order, the value index in value order.
#pragma once

#include "Classes.h"
#include "tableerror.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// A table composed from definition lines, ready to be written.
struct ComposedTable {
    std::string bytes;    // file header and packed object
    int entries = 0;
    long length = 0;      // the object's length in nibbles
    std::string moyenne;  // entries per bucket, each count after a space
};

// Raises ETableError for the first line the format cannot hold, giving its
// number in lineNumbers when given, else its place in lines from 1.
ComposedTable ComposeTable(const platform::TStrings& lines, const std::vector<std::size_t>* lineNumbers = nullptr);

// The object's length in nibbles for these lines.
long ObjectLength(const platform::TStrings& lines);

// The two sort orders of a write. The value index sorts keys that carry the
// value above the entry's number, and compares the values alone.
using ValueKey = std::uint64_t;
static_assert(sizeof(ValueKey) * 8 >= 64, "a value key holds value << 32 | index");
constexpr ValueKey ValueKeyOf(std::uint32_t value, std::uint32_t index) { return ValueKey{value} << 32 | index; }
constexpr std::uint32_t IndexOf(ValueKey key) { return static_cast<std::uint32_t>(key); }
int CompareByValue(ValueKey a, ValueKey b);

// Within a bucket a name's place is given by its key: its length, then its
// first eight bytes reversed; names equal in both compare equal.
struct BucketKey {
    std::size_t length;
    std::uint64_t prefix;
};
BucketKey BucketKeyOf(std::string_view name);
int CompareInBucket(const BucketKey& a, const BucketKey& b);

}  // namespace korvane
