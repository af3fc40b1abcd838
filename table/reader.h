// Reading a table file back as definition lines, in value order.
#pragma once

#include "definitionline.h"
#include "object.h"
#include "tablebytes.h"
#include "tableerror.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The definition lines of a table, in value order; raises ENotATable when
// the bytes are not a readable table.
std::vector<std::string> ReadTable(const TableBytes& table);

// The same lines handed to add(line) as they are read, after reserve(n); on
// a refusal some may have been handed on already. A template, so that a
// list of another kind is filled with no copy of a line.
template <class Reserve, class Add>
void ReadTableLines(const TableBytes& table, Reserve&& reserve, Add&& add)
{
    const TableObject& object = table.Object();
    object.RequireReadable();
    reserve(object.Count());
    std::string name;
    object.ForEachIndexed([&](std::size_t record) {
        object.NameInto(record, name);
        add(DefLine(name, object.Value(record)));
    });
}

// The same lines, each followed by end, read straight from the packed
// bytes: no expanded object and no string per line (docs/performance.md).
// Every record is checked whole when it is made, so it refuses, as
// ReadTable does, before a byte of the text is written.
class TableText {
public:
    TableText(const TableBytes& table, std::string_view end);
    std::size_t Size() const { return size_; }
    // In one string sized once.
    std::string Whole() const;
    // In pieces from one small buffer, for a file or a stream.
    void Pieces(const std::function<void(std::string_view)>& piece) const;

private:
    template <class Room>
    void Lines(Room&& room) const;

    std::string_view object_;  // the packed object, in the table's bytes
    std::string_view end_;
    std::size_t n_ = 0, index_ = 0, base_ = 0, size_ = 0;
};
std::string ReadTableText(const TableBytes& table, std::string_view end);

// True when bytes begin as every table file does ("HPHP48-").
bool StartsAsTable(std::string_view bytes);

}  // namespace korvane
