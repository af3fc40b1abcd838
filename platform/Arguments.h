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
#else
inline std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}
#endif

}  // namespace platform
