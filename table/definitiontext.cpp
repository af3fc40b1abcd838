#include "definitiontext.h"

#include "Files.h"

namespace korvane {

void KeepDefinitionLines(std::string_view text, platform::TStringList& lines)
{
    platform::ForEachLine(text, [&](std::string_view line) {
        if (!line.empty() && line.front() == '=')
            lines.Append(std::string(line.substr(0, kMaxLineLength)));
    });
}

platform::TStringList ReadDefinitionFile(const std::string& path)
{
    platform::TStringList lines;
    KeepDefinitionLines(platform::ReadTextFile(path), lines);
    return lines;
}

}  // namespace korvane
