// The definition lines of a text: what "Open Text File" keeps of a file.
#pragma once

#include "Classes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// A memo line is at most this long; longer lines are cut.
inline constexpr std::size_t kMaxLineLength = 4096;

// Appends to lines every line of text that is not empty and begins with
// "=", cut to kMaxLineLength. Dropped lines cost no allocation.
void KeepDefinitionLines(std::string_view text, platform::TStringList& lines);

// The definition lines of a text file (EFOpenError when it cannot be opened),
// read in pieces so that memory stays flat; textLength, when given, receives
// the length of the whole text up to its first NUL.
platform::TStringList ReadDefinitionFile(const std::string& path, std::size_t* textLength = nullptr);

}  // namespace korvane
