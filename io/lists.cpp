#include "lists.h"

#include "definitiontext.h"
#include "reader.h"

namespace korvane {

platform::TStringList ToList(std::vector<std::string>&& lines)
{
    platform::TStringList list;
    list.Reserve(static_cast<int>(lines.size()));
    for (std::string& line : lines)
        list.Append(std::move(line));
    lines.clear();
    return list;
}

ComposedTable ComposeTable(const platform::TStringList& lines, const std::vector<std::size_t>* lineNumbers,
                           LineNotes* notes)
{
    return ComposeTable(lines.Lines(), lineNumbers, notes);
}

ComposedTable ComposeTable(const platform::TStrings& lines)
{
    platform::TStringList copied;
    copied.Assign(lines);
    return ComposeTable(copied);
}

long ObjectLength(const platform::TStringList& lines)
{
    return ObjectLength(lines.Lines());
}

void KeepDefinitionLines(std::string_view text, platform::TStringList& lines)
{
    for (std::string& line : KeepDefinitionLines(text))
        lines.Append(std::move(line));
}

}  // namespace korvane
