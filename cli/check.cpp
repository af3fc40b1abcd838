// check: what is wrong in table files and definitions texts, one finding a
// line on standard output; failures to read go to standard error.
#include "commands.h"
#include "Files.h"
#include "Paths.h"
#include "layout.h"
#include "reader.h"
#include "verify.h"

namespace cli {

namespace {

constexpr auto kTableLimit = static_cast<std::size_t>(korvane::layout::kMaxTableFileSize);

// The findings of one file, as lines of text.
std::string CheckFile(const std::string& path)
{
    std::string head = On(path, false, [&] {
        return path == kStandard ? platform::ReadStandardInput(kTableLimit) : platform::ReadFileUpTo(path, kTableLimit);
    });
    std::string out;
    if (korvane::StartsAsTable(head)) {
        for (const korvane::Finding& f : korvane::VerifyTable(head))
            out += Shown(path) + ": nibble " + std::to_string(f.where) + ": " + f.message + '\n';
        return out;
    }
    korvane::TextChecker checker;
    korvane::DefinitionFilter filter([&](std::string&& line, korvane::LinePlace place) { checker.Check(line, place); },
                                     true);
    if (head.size() <= kTableLimit) {
        filter.Feed(head);  // the whole text
    } else if (path == kStandard) {
        // The rest of a long text is still to be read.
        if (filter.Feed(head))
            On(path, false, [&] {
                platform::ReadStandardInputPieces([&](std::string_view piece) { filter.Feed(piece); });
            });
    } else if (platform::IsRegularFile(path)) {
        // Read again from the start, in pieces, so memory stays flat.
        std::string().swap(head);
        On(path, false, [&] {
            platform::ReadTextFilePieces(path, [&](std::string_view piece) { filter.Feed(piece); });
        });
    } else {
        // A pipe cannot be read again, and what was read of it is gone.
        throw Failure{path, "Texte trop long pour être vérifié depuis un tube ou un périphérique : "
                            "donnez le fichier, ou passez-le sur l'entrée standard."};
    }
    filter.Finish();
    for (const korvane::Finding& f : checker.Finish())
        out += Shown(path) + ':' + std::to_string(f.where) + ": " + f.message + '\n';
    return out;
}

}  // namespace

int RunCheck(const Request& request)
{
    int status = 0;
    for (const std::string& path : request.arguments) {
        try {
            const std::string out = CheckFile(path);
            if (!out.empty()) {
                status = 1;
                Write(kStandard, out);
            }
        } catch (const Failure& f) {
            Say(f.path, f.message);
            status = 1;
        }
    }
    return status;
}

}  // namespace cli
