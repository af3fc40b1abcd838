#include "reader.h"

#include "definitionline.h"
#include "layout.h"
#include "object.h"

#include <utility>

namespace korvane {

using namespace layout;

std::vector<std::string> ReadTable(std::string_view fileBytes, const std::string& path)
{
    std::vector<std::string> lines;
    ReadTableLines(
        fileBytes, path, [&](std::size_t n) { lines.reserve(n); },
        [&](std::string&& line) { lines.push_back(std::move(line)); });
    return lines;
}

bool StartsAsTable(std::string_view bytes)
{
    return bytes.substr(0, kFileMagic.size()) == kFileMagic;
}

}  // namespace korvane
