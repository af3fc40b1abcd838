// check: what is wrong in table files and definitions texts, one finding a
// line on standard output as it is found; failures to read go to standard
// error.
#include "commands.h"
#include "Files.h"
#include "Paths.h"
#include "operations.h"

#include <utility>

namespace cli {

namespace {

// Checks one file, handing each finding's line to report and calling flush
// after each piece of input.
template <class Report, class Flush>
void CheckFile(const std::string& path, Report&& report, Flush&& flush)
{
    std::string head = On(path, [&] {
        return path == kStandard ? platform::ReadStandardInput(korvane::kCheckHead)
                                 : platform::ReadFileUpTo(path, korvane::kCheckHead);
    });
    auto readRest = [&](std::size_t skip, const korvane::PieceFeed& feed) {
        if (path == kStandard) {
            // The rest of a long text is still to be read.
            On(path, [&] { platform::ReadStandardInputPieces(feed); });
        } else if (platform::IsRegularFile(path)) {
            On(path, [&] { korvane::ReadFileFrom(path, skip, feed); });
        } else {
            // A pipe cannot be read again, and what was read of it is gone.
            throw Failure{path, "Texte trop long pour être vérifié depuis un tube ou un périphérique : "
                                "donnez le fichier, ou passez-le sur l'entrée standard."};
        }
    };
    korvane::CheckInput(
        std::move(head), [&](const korvane::CheckFinding& f) { report(Shown(path) + korvane::Located(f) + '\n'); },
        readRest, flush);
}

}  // namespace

int RunCheck(const Request& request)
{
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
            CheckFile(path, report, flush);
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
