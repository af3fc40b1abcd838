// The system's errors in the user's language, one table for every build:
// each errno value of Linux in French, as glibc's French catalog words it,
// with glibc's English in po/en.po, so that English output reads as
// strerror's. Internal to platform/ and its tests.
#pragma once

#include <string>

namespace platform {

// The text of an errno value: the C library's constant (emscripten numbers
// its own), or on Windows, whose C library names few of them, Linux's
// number. A value the table lacks is SystemErrorNumberText's.
std::string ErrnoText(int error);

// "erreur système N", for an error no table has.
std::string SystemErrorNumberText(int native);

}  // namespace platform
