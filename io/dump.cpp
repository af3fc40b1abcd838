// dump: a table's raw structure, as the window lists it, or one line per
// field.
#include "commands.h"

#include "structuredump.h"

namespace korvane {

std::vector<std::string> Dump(const TableBytes& table)
{
    return ListStructure(table);
}

FieldLines Fields(const TableBytes& table, bool shown)
{
    FieldLines out;
    try {
        ListFields(table, [&](const TableField& f) { out.lines += FieldLine(f, shown); });
    } catch (const ETableError&) {
        out.refusal = std::current_exception();  // after what could be read
    }
    return out;
}

}  // namespace korvane
