// Composing a table file from definition lines: the records in line order,
// each bucket list in name order, the value index in value order.
#pragma once

#include "keptlines.h"
#include "order.h"
#include "tableerror.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// A table composed from definition lines, ready to be written.
struct ComposedTable {
    std::string bytes;    // file header and packed object
    int entries = 0;
    long length = 0;      // the object's length in nibbles
    std::string moyenne;  // entries per bucket, each count after a space
};

// What convert warns of, noted while the table is composed: the lines cut
// to the longest line, the lines that do not read as written
// (ReadsAsWritten), and each line that defines a name again, with the first
// line of that name; all by place in lines, in line order.
struct LineNotes {
    std::vector<std::uint32_t> cut;
    std::vector<std::uint32_t> misread;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> repeated;
};

// Raises ETableError for the first line the format cannot hold, giving its
// number in lineNumbers when given, else its place in lines from 1. With
// notes, it raises it only once the notes are complete.
ComposedTable ComposeTable(std::span<const std::string> lines,
                           const std::vector<std::size_t>* lineNumbers = nullptr, LineNotes* notes = nullptr);

// The same for lines kept with their names and values read.
ComposedTable ComposeTable(const KeptLines& lines, LineNotes* notes = nullptr);

// The object's length in nibbles for these lines.
long ObjectLength(std::span<const std::string> lines);

}  // namespace korvane
