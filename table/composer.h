// Composing a table file from definition lines: the records in line order,
// each bucket list in name order, the value index in value order.
#pragma once

#include "order.h"
#include "tableerror.h"

#include <cstddef>
#include <cstdint>
#include <span>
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
ComposedTable ComposeTable(std::span<const std::string_view> lines,
                           const std::vector<std::size_t>* lineNumbers = nullptr);

// The object's length in nibbles for these lines.
long ObjectLength(std::span<const std::string_view> lines);

}  // namespace korvane
