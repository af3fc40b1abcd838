// What the commands of korvane-cli share: how a failure names its file, and
// the reads and writes of the standard streams.
#pragma once

#include "SysUtils.h"
#include "commands.h"
#include "filekind.h"
#include "usage.h"

#include <functional>
#include <string>
#include <vector>

namespace cli {

using korvane::kStandard;

// A failure of one file: its path and what went wrong with it.
struct Failure {
    std::string path;
    std::string message;
};

// The handlers of the table of commands.
int RunConvert(const Request& request);
int RunLoad(const Request& request);
int RunDump(const Request& request);
int RunCheck(const Request& request);
int RunFind(const Request& request);
int RunInfo(const Request& request);
void ValidateFind(const Request& request);
int RunHelp(const Request& request);
void ValidateHelp(const Request& request);

// Refuses an output that is the input itself.
void RefuseOwnInput(const std::string& input, const std::string& output);
// Refuses standard output when it is one of the inputs (>> t.hp, 1<> t.hp),
// which the command would write into as it reads it; a terminal is none.
void RefuseOwnInputs(const std::vector<std::string>& inputs);

// A path or message as a terminal may show it.
std::string Shown(const std::string& path);
// "korvane-cli: PATH: message" on standard error.
void Say(const std::string& path, const std::string& message);
// Text on standard error, as it is: stdio, which glibc has ready, where
// iostream would be set up for it.
void Err(const std::string& text);

// Inside a catch: raises what is being handled as a Failure of path, in
// the window's words or, where they cannot tell, what the path names.
[[noreturn]] void Fail(const std::string& path);

// Runs one step on path, turning what it raises into a failure of that path.
template <class F>
auto On(const std::string& path, F&& step)
{
    try {
        return step();
    } catch (const platform::Exception&) {
        Fail(path);
    }
}

bool ToTerminal(const std::string& path);

// Writes the whole of bytes to path, or to standard output for "-".
void Write(const std::string& path, const std::string& bytes);
// The same with the bytes handed on in pieces to put once the output is
// open, knowing whether it is a terminal, which is asked of what was opened,
// not of its name. A file of the other kind than writing is refused there,
// before a byte is written.
using Put = std::function<void(std::string_view)>;
void WritePieces(const std::string& path, const std::function<void(bool terminal, const Put& put)>& write,
                 korvane::FileKind writing = korvane::FileKind::Other);
// A table file, or standard input, read once.
korvane::TableBytes ReadTable(const std::string& path);

}  // namespace cli
