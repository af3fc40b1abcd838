// Finding entries in a table file the way the calculator does: a name
// through the bucket list its hash selects, a value through a binary search
// of the value index. Nothing else of the table is read.
#pragma once

#include "object.h"
#include "tablebytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct TableEntry {
    std::string name;
    std::uint32_t value;
};

class TableLookup {
public:
    // Raises ETableError when the bytes cannot be a table, and later when a
    // list or record it follows leaves the object. The table outlives it.
    explicit TableLookup(const TableBytes& table);
    TableLookup(TableBytes&&) = delete;

    // Every entry of that name, in its bucket list's order.
    std::vector<TableEntry> ByName(std::string_view name);
    // Every entry of that value, in the index's order.
    std::vector<TableEntry> ByValue(std::uint32_t value);

    // How many records the lookups have looked at so far.
    std::size_t RecordsRead() const { return recordsRead_; }

private:
    std::uint32_t Field(std::size_t at, int width) const;
    std::size_t RecordAt(std::size_t offsetAt) const;
    TableEntry EntryAt(std::size_t record);

    const TableObject& object_;
    std::size_t length_ = 0;  // T, within the data
    std::size_t n_ = 0;
    std::size_t recordsRead_ = 0;
};

}  // namespace korvane
