// info: a table file's figures, as convert -v gives them for the table it
// writes; with several tables, each line begins with the table's path.
#include "commands.h"
#include "fields.h"

#include <sstream>

namespace cli {

int RunInfo(const Request& request)
{
    const bool named = request.arguments.size() > 1;
    int status = 0;
    for (const std::string& path : request.arguments) {
        try {
            const std::string bytes = ReadTable(path);
            const std::string figures =
                korvane::FiguresText(On(path, [&] { return korvane::ReadFigures(bytes, path); }));
            std::string out;
            std::istringstream lines(figures);
            for (std::string line; std::getline(lines, line);)
                out += (named ? Shown(path) + ": " : std::string()) + line + '\n';
            Write(kStandard, out);
        } catch (const Failure& f) {
            Say(f.path, f.message);
            status = 1;
        }
    }
    return status;
}

}  // namespace cli
