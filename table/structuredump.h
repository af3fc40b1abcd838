// The raw structure of a table file, digit by digit: header, bucket slots,
// bucket lists, value index and records, one text line each.
#pragma once

#include "tableerror.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The listing of a table file's bytes, a line per listing line; raises
// ETableError (naming path) when the bytes cannot be listed.
std::vector<std::string> ListStructure(std::string_view fileBytes, const std::string& path);

}  // namespace korvane
