#include "present.h"
#include "Files.h"
#include "Paths.h"
#include "controlbytes.h"
#include "layout.h"
#include "tablefile.h"

#include <cstdio>

namespace cli {

std::string Shown(const std::string& path) { return korvane::EscapeControlText(path); }

void Err(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }
void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void Say(const std::string& path, const std::string& message)
{
    Err("korvane-cli: " + Shown(path) + ": " + message + '\n');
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

korvane::TableBytes ReadTable(const std::string& path)
{
    return On(path, [&] { return korvane::ReadTableInput(korvane::Input::File(path)); });
}

}  // namespace cli
