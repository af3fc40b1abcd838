#include "tablefile.h"

#include "Files.h"
#include "Paths.h"
#include "composer.h"
#include "layout.h"
#include "lists.h"
#include "reader.h"
#include "structuredump.h"

namespace korvane {

std::string ReadTableFile(const std::string& path)
{
    std::string bytes = platform::ReadFileUpTo(path, layout::kMaxTableFileSize);
    if (bytes.size() > layout::kMaxTableFileSize)
        throw NotATable(path);
    return bytes;
}

bool FileStartsAsTable(const std::string& path)
{
    if (!platform::IsRegularFile(path))
        return false;
    try {
        return StartsAsTable(platform::ReadFileUpTo(path, layout::kFileMagic.size()));
    } catch (const platform::Exception&) {
        return false;
    }
}

void WriteTableFile(const std::string& path, const ComposedTable& table)
{
    platform::TReplacingFile file(path);
    file.Open();
    WriteTable(file, table);
}

void WriteTable(platform::TReplacingFile& file, const ComposedTable& table)
{
    const auto header = layout::kFileHeader.size();
    file.Write(table.bytes.data(), header);
    file.Write(table.bytes.data() + header, table.bytes.size() - header);
    file.Commit();
}

platform::TStringList ReadStructure(const std::string& path)
{
    return ToList(ListStructure(ReadTableFile(path), path));
}

}  // namespace korvane
