// check: what is wrong in table files and definitions texts, one finding a
// line on standard output as it is found; failures to read go to standard
// error.
#include "present.h"

#include <utility>

namespace cli {

int RunCheck(const Request& request)
{
    RefuseOwnInputs(request.arguments);
    int status = 0;
    std::string out;
    // Written a piece of input at a time, so the first findings show at once
    // and a text of any length costs no memory of its findings.
    auto flush = [&] {
        if (!out.empty())
            Write(kStandard, std::exchange(out, std::string()));
    };
    auto report = [&](std::string&& line) {
        status = 1;
        out += line;
    };
    for (const std::string& path : request.arguments) {
        try {
            On(path, [&] {
                korvane::Check(
                    korvane::Input::File(path),
                    [&](const korvane::CheckFinding& f) { report(Shown(path) + korvane::Located(f) + '\n'); }, flush);
            });
            flush();
        } catch (const Failure& f) {
            flush();
            Say(f.path, f.message);
            status = 1;
        }
    }
    return status;
}

}  // namespace cli
