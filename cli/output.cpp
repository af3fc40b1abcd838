#include "commands.h"
#include "Files.h"
#include "Paths.h"
#include "controlbytes.h"
#include "layout.h"
#include "reader.h"
#include "tablefile.h"

#include <iostream>

namespace cli {

std::string Shown(const std::string& path) { return korvane::EscapeControlText(path); }

void Say(const std::string& path, const std::string& message)
{
    std::cerr << "korvane-cli: " << Shown(path) << ": " << message << '\n';
}

std::string Joined(std::span<const std::string> lines, const char* end, bool toTerminal)
{
    const std::size_t endLength = std::char_traits<char>::length(end);
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + endLength;
    std::string out;
    out.reserve(size);
    for (const std::string& line : lines) {
        if (toTerminal)
            out += korvane::EscapeControlText(line);
        else
            out += line;
        out += end;
    }
    return out;
}

bool ToTerminal(const std::string& path)
{
    return path == kStandard && platform::StandardOutputIsTerminal();
}

void Write(const std::string& path, const std::string& bytes)
{
    On(path, [&] {
        if (path == kStandard) {
            platform::WriteStandardOutput(bytes);
            return;
        }
        // Not the window's text save, whose errors drop the system's code.
        platform::TReplacingFile file(path);
        file.Open();
        file.Write(bytes.data(), bytes.size());
        file.Commit();
    });
}

std::string ReadTable(const std::string& path)
{
    return On(path, [&] {
        return path == kStandard
                   ? platform::ReadStandardInput(static_cast<std::size_t>(korvane::layout::kMaxTableFileSize))
                   : korvane::ReadTableFile(path, korvane::layout::kMaxTableFileSize);
    });
}

}  // namespace cli
