// Names and paths as a terminal may safely show them.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// bytes with each control byte (C0 but TAB, DEL, C1 0x80 to 0x9F) as \xHH,
// so that no name can move the cursor, retitle or clear a terminal.
std::string EscapeControlBytes(std::string_view bytes);

}  // namespace korvane
