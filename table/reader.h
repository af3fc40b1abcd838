// Reading a table file back as definition lines, in value order.
#pragma once

#include "Classes.h"
#include "tableerror.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// Replaces lines with the definition lines of a table file's bytes, in value
// order; raises ETableError (naming path) and leaves lines alone when the
// bytes are not a readable table.
void ReadTable(std::string_view fileBytes, const std::string& path, platform::TStringList& lines);

// Reads a whole table file for reading only; EInOutError on a failing step,
// ETableError when it is larger than maxSize.
std::string ReadTableFile(const std::string& path, std::int64_t maxSize);

// True when bytes begin as every table file does ("HPHP48-").
bool StartsAsTable(std::string_view bytes);
// The same for the first bytes of a regular file; false for anything else,
// and for a file that cannot be read, whose opening then says why.
bool FileStartsAsTable(const std::string& path);

}  // namespace korvane
