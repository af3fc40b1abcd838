#include "reader.h"

#include "definitionline.h"
#include "layout.h"
#include "object.h"

#include <utility>

namespace korvane {

using namespace layout;

void ReadTable(std::string_view fileBytes, const std::string& path, platform::TStringList& lines)
{
    const TableObject object(fileBytes, path);
    object.RequireReadable();
    platform::TStringList read;
    read.Reserve(static_cast<int>(object.Count()));
    std::string name;
    object.ForEachIndexed([&](std::size_t record) {
        object.NameInto(record, name);
        read.Append(DefLine(name, object.Value(record)));
    });
    lines.Swap(read);
}

bool StartsAsTable(std::string_view bytes)
{
    return bytes.substr(0, kFileMagic.size()) == kFileMagic;
}

}  // namespace korvane
