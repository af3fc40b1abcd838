// info: a table file's figures, as convert -v gives them for the table it
// writes; with several tables, each line begins with the table's path.
#include "present.h"

namespace cli {

int RunInfo(const Request& request)
{
    const bool named = request.arguments.size() > 1;
    RefuseOwnInputs(request.arguments);
    int status = 0;
    for (const std::string& path : request.arguments) {
        try {
            const korvane::TableBytes table = ReadTable(path);
            const std::string figures = korvane::FiguresText(On(path, [&] { return korvane::Info(table); }));
            std::string out;
            for (std::size_t at = 0; at < figures.size();) {
                const std::size_t end = figures.find('\n', at);
                const std::size_t next = end == std::string::npos ? figures.size() : end + 1;
                out += (named ? Shown(path) + ": " : std::string()) + figures.substr(at, next - at);
                at = next;
            }
            Write(kStandard, out);
        } catch (const Failure& f) {
            Say(f.path, f.message);
            status = 1;
        }
    }
    return status;
}

}  // namespace cli
