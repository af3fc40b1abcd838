// What a process needs on its system before it reads its arguments.
//
// On Windows, main's argv comes converted to the ANSI code page, where names
// outside it (日本 on most systems, é on some) become '?': the arguments are
// taken again from the wide command line, as UTF-8, which is what the file
// layer expects. Standard output and error are switched to binary, so that
// every byte goes out as on other systems (no CR added before LF).
// Elsewhere, arguments are bytes already and streams write what they are given.
#pragma once

namespace korvane_cli {

#ifdef _WIN32
void SetUpProcess(int& argc, char**& argv);
#else
inline void SetUpProcess(int&, char**&) {}
#endif

}  // namespace korvane_cli
