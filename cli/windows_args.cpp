/*
 * Puts standard output and error in binary mode, so that a line feed is written without an added
 * carriage return, then replaces argc and argv with the expanded arguments.
 */
#include "arguments.h"

#include "Arguments.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace korvane_cli {

void SetUpProcess(int& argc, char**& argv)
{
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    // Kept for the whole run, as argv is.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    arguments = platform::ExpandedProgramArguments(argc, argv);
    pointers.clear();
    // Pointers are taken once arguments is filled, since a later change could move its strings.
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    argv = pointers.data();
}

}  // namespace korvane_cli
