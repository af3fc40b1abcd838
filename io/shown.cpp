// How notices, findings and lines are shown after the file's name.
#include "commands.h"
#include "Translate.h"

#include "controlbytes.h"

namespace korvane {

namespace {

// ":LINE", or nothing for the whole text.
std::string AtLine(std::size_t line)
{
    return line ? ':' + std::to_string(line) : std::string();
}

}  // namespace

std::string Joined(std::span<const std::string> lines, std::string_view end, bool escaped)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + end.size();
    std::string out;
    out.reserve(size);
    for (const std::string& line : lines) {
        if (escaped)
            out += ShownName(line);
        else
            out += line;
        out += end;
    }
    return out;
}

std::string Located(const Notice& n, bool refused)
{
    return AtLine(n.line) + ": " + (refused ? n.error : platform::TrFormat("Avertissement : %s", {n.warning}));
}

std::string Located(const CheckFinding& f)
{
    const std::string& message = f.finding.message;
    if (f.inTable)
        return ": " + platform::TrFormat("quartet %1$s: %2$s", {std::to_string(f.finding.where), message});
    return AtLine(f.finding.where) + ": " + message;
}

std::string WarningsText(const std::string& name, std::span<const Notice> notices)
{
    std::string shown;
    const std::size_t count = notices.size();
    for (std::size_t i = 0; i < count && i < kShownWarnings; ++i)
        shown += EscapeControlText(name) + Located(notices[i], false) + "\n";
    if (count > kShownWarnings) {
        const std::size_t more = count - kShownWarnings;
        shown += more == 1 ? platform::Tr("… et 1 autre avertissement.")
                           : platform::TrFormat("… et %s autres avertissements.", {std::to_string(more)});
    }
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    return shown;
}

}  // namespace korvane
