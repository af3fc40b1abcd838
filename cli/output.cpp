/*
 * Carries the reads and writes of the commands, with the standard streams in place of a file where
 * the path is kStandard. Write hands its bytes to WritePieces, and both WritePieces and ReadTable
 * do their work inside On, so a platform::Exception raised there comes out as a Failure naming the
 * path. RefuseOwnInput raises its Failure directly and has to run before the output is written.
 */
#include "present.h"
#include "Files.h"
#include "Paths.h"
#include "controlbytes.h"
#include "filekind.h"
#include "layout.h"
#include "tablefile.h"

#include "Translate.h"

#include <cstdio>

namespace cli {

std::string Shown(const std::string& path) { return korvane::EscapeControlText(path); }

void Err(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void Say(const std::string& path, const std::string& message)
{
    // The path is escaped here, the message goes out as it stands.
    Err("korvane-cli: " + Shown(path) + ": " + message + '\n');
}

bool ToTerminal(const std::string& path)
{
    return path == kStandard && platform::StandardOutputIsTerminal();
}

void Write(const std::string& path, const std::string& bytes)
{
    WritePieces(path, [&](bool, const Put& put) { put(bytes); });
}

void WritePieces(const std::string& path, const std::function<void(bool terminal, const Put& put)>& write,
                 korvane::FileKind writing)
{
    On(path, [&] {
        if (path == kStandard) {
            korvane::RefuseOtherKindOnStandardOutput(writing);
            write(ToTerminal(path), [](std::string_view piece) { platform::WriteStandardOutput(piece); });
            return;
        }
        // Not the window's text save, whose errors drop the system's code.
        platform::TReplacingFile file(path);
        file.Open();
        korvane::RefuseOtherKind(file, writing);
        write(file.IsTerminal(), [&](std::string_view piece) { file.Write(piece.data(), piece.size()); });
        // An exception from write leaves before this line, so a half-written output is never
        // committed.
        file.Commit();
    });
}

namespace {

// A path of the file system for the same-file test; none for a stream.
std::string InputFile(const std::string& path)
{
    return path == kStandard ? platform::StandardInputPath() : path;
}

}  // namespace

void RefuseOwnInput(const std::string& input, const std::string& output)
{
    const std::string out = output == kStandard ? platform::StandardOutputPath() : output;
    // Both sides are turned into paths first, so a file redirected to both standard streams is
    // caught too.
    if (platform::SameFile(InputFile(input), out))
        throw Failure{output, platform::Tr("Est aussi le fichier lu : rien n'est écrit.")};
}

void RefuseOwnInputs(const std::vector<std::string>& inputs)
{
    if (ToTerminal(kStandard))
        return;
    for (const std::string& input : inputs)
        RefuseOwnInput(input, kStandard);
}

korvane::TableBytes ReadTable(const std::string& path)
{
    return On(path, [&] { return korvane::ReadTableInput(korvane::Input::File(path)); });
}

}  // namespace cli
