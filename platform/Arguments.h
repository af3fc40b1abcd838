// The program's arguments, its name first, in UTF-8 as the file layer takes
// paths. On Windows main's argv is in the ANSI code page, where names outside
// it become '?': they are taken from the wide command line instead (argv
// only when the system cannot split it). Elsewhere argv is bytes already.
#pragma once

#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
std::vector<std::string> ProgramArguments(int argc, char** argv);
// As a command line program's C runtime gives them on Windows: each
// argument after the program's name that holds * or ? in its last component,
// and no quote, becomes the names it matches in that folder (without
// regard to case, in order without regard to case), or stays as given when
// it matches nothing. korvane-cli's; the window takes its file as it stands.
std::vector<std::string> ExpandedProgramArguments(int argc, char** argv);
std::vector<std::string> ExpandedArguments(const std::wstring& commandLine);
#else
inline std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}
#endif

}  // namespace platform
