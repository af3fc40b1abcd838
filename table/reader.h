// Reading a table file back as definition lines, in value order.
#pragma once

#include "Classes.h"
#include "tableerror.h"

#include <string>
#include <string_view>

namespace korvane {

// Replaces lines with the definition lines of a table file's bytes, in value
// order; raises ETableError (naming path) and leaves lines alone when the
// bytes are not a readable table.
void ReadTable(std::string_view fileBytes, const std::string& path, platform::TStringList& lines);

// True when bytes begin as every table file does ("HPHP48-").
bool StartsAsTable(std::string_view bytes);

}  // namespace korvane
