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

bool ToTerminal(const std::string& path)
{
    return path == kStandard && platform::StandardOutputIsTerminal();
}

void Write(const std::string& path, const std::string& bytes)
{
    Write(path, [&](bool) { return bytes; });
}

void Write(const std::string& path, const std::function<std::string(bool terminal)>& compose)
{
    On(path, [&] {
        if (path == kStandard) {
            platform::WriteStandardOutput(compose(ToTerminal(path)));
            return;
        }
        // Not the window's text save, whose errors drop the system's code.
        platform::TReplacingFile file(path);
        file.Open();
        const std::string bytes = compose(file.IsTerminal());
        file.Write(bytes.data(), bytes.size());
        file.Commit();
    });
}

std::string ReadTable(const std::string& path)
{
    return On(path, [&] {
        return path == kStandard
                   ? platform::ReadStandardInput(static_cast<std::size_t>(korvane::layout::kMaxTableFileSize))
                   : korvane::ReadTableFile(path);
    });
}

}  // namespace cli
