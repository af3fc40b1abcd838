// The raw structure of a table file, digit by digit: header, bucket slots,
// bucket lists, value index and records, one text line each.
#pragma once

#include "tablebytes.h"
#include "tableerror.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The listing of a table, a line per listing line; raises ETableError
// when the bytes cannot be listed.
std::vector<std::string> ListStructure(const TableBytes& table);

}  // namespace korvane
