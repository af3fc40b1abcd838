// check: what is wrong in table files and definitions texts, one finding a
// line on standard output as it is found; failures to read go to standard
// error.
#include "commands.h"
#include "Files.h"
#include "Paths.h"
#include "layout.h"
#include "reader.h"
#include "verify.h"

#include <algorithm>
#include <utility>

namespace cli {

namespace {

constexpr auto kTableLimit = static_cast<std::size_t>(korvane::layout::kMaxTableFileSize);

// Checks one file, handing each finding's line to report and calling flush
// after each piece of input.
template <class Report, class Flush>
void CheckFile(const std::string& path, Report&& report, Flush&& flush)
{
    std::string head = On(path, [&] {
        return path == kStandard ? platform::ReadStandardInput(kTableLimit) : platform::ReadFileUpTo(path, kTableLimit);
    });
    if (korvane::StartsAsTable(head)) {
        korvane::VerifyTable(head, [&](korvane::Finding&& f) {
            report(Shown(path) + ": nibble " + std::to_string(f.where) + ": " + f.message + '\n');
        });
        return;
    }
    korvane::TextCheck check([&](korvane::Finding&& f) {
        report(Shown(path) + (f.where ? ':' + std::to_string(f.where) : std::string()) + ": " + f.message + '\n');
    });
    auto feed = [&](std::string_view piece) {
        check.Feed(piece);
        flush();
    };
    feed(head);
    if (head.size() > kTableLimit && head.find('\0') == std::string::npos) {
        if (path == kStandard) {
            // The rest of a long text is still to be read.
            On(path, [&] { platform::ReadStandardInputPieces(feed); });
        } else if (platform::IsRegularFile(path)) {
            // Read again from the start, in pieces, past what was read.
            std::size_t skip = head.size();
            std::string().swap(head);
            On(path, [&] {
                platform::ReadTextFilePieces(path, [&](std::string_view piece) {
                    const std::size_t skipped = std::min(skip, piece.size());
                    skip -= skipped;
                    if (skipped < piece.size())
                        feed(piece.substr(skipped));
                });
            });
        } else {
            // A pipe cannot be read again, and what was read of it is gone.
            throw Failure{path, "Texte trop long pour être vérifié depuis un tube ou un périphérique : "
                                "donnez le fichier, ou passez-le sur l'entrée standard."};
        }
    }
    check.Finish();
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
