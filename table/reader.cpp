#include "reader.h"

#include "definitionline.h"
#include "Files.h"
#include "Paths.h"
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

bool FileStartsAsTable(const std::string& path)
{
    if (!platform::IsRegularFile(path))
        return false;
    try {
        return StartsAsTable(platform::ReadFileUpTo(path, kFileMagic.size()));
    } catch (const platform::Exception&) {
        return false;
    }
}

std::string ReadTableFile(const std::string& path, std::int64_t maxSize)
{
    std::string bytes = platform::ReadFileUpTo(path, static_cast<std::size_t>(maxSize));
    if (static_cast<std::int64_t>(bytes.size()) > maxSize)
        throw NotATable(path);
    return bytes;
}

}  // namespace korvane
