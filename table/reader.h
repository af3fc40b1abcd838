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

// "Le fichier %s n'est pas une table de définitions valide"
ETableError NotATable(const std::string& path);

}  // namespace korvane
