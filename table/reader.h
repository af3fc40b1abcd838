// Reading a table file back as definition lines, in value order.
#pragma once

#include "definitionline.h"
#include "object.h"
#include "tablebytes.h"
#include "tableerror.h"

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

// The same lines, each followed by end, in one string sized once, read
// straight from the packed bytes: no expanded object and no string per
// line (docs/performance.md). Refuses what ReadTable refuses.
std::string ReadTableText(const TableBytes& table, std::string_view end);

// True when bytes begin as every table file does ("HPHP48-").
bool StartsAsTable(std::string_view bytes);

}  // namespace korvane
