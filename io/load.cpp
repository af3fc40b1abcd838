// load: a table read once, its definition lines in value order.
#include "commands.h"

#include "lists.h"
#include "reader.h"
#include "tablefile.h"

#include <utility>

namespace korvane {

TableBytes ReadTableInput(const Input& table)
{
    const std::size_t limit = layout::kMaxTableFileSize;
    std::string bytes = table.bytes ? std::string(table.bytes->substr(0, limit + 1))
                        : table.IsStandard() ? platform::ReadStandardInput(limit)
                                             : platform::ReadFileUpTo(table.path, limit);
    if (bytes.size() > limit)
        throw NotATable();
    return TableBytes(std::move(bytes));
}

std::string Load(const TableBytes& table, std::string_view end, bool shown)
{
    // Shown lines are read again as lines: rare enough.
    return shown ? Joined(ReadTable(table), end, true) : ReadTableText(table, end);
}

TableText LoadText(const TableBytes& table, std::string_view end)
{
    return TableText(table, end);
}

platform::TStringList LoadList(const TableBytes& table)
{
    platform::TStringList lines;
    ReadTableLines(
        table, [&](std::size_t n) { lines.Reserve(static_cast<int>(n)); }, [&](std::string&& line) { lines.Append(std::move(line)); });
    return lines;
}

}  // namespace korvane
