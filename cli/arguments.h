// On Windows, main's argv comes converted to the ANSI code page, where most
// names outside it (é on some systems, 日本 on most) become '?'. There the
// arguments are taken again from the wide command line, as UTF-8, which is
// what the file layer expects; elsewhere they are bytes already.
#pragma once

namespace korvane_cli {

#ifdef _WIN32
void Utf8Arguments(int& argc, char**& argv);
#else
inline void Utf8Arguments(int&, char**&) {}
#endif

}  // namespace korvane_cli
