// Names and paths as a terminal may safely show them.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// bytes with each control byte (C0 but TAB, DEL, C1 0x80 to 0x9F) as \xHH,
// so that no name can move the cursor, retitle or clear a terminal.
std::string EscapeControlBytes(std::string_view bytes);

// The same for text that may hold UTF-8, such as paths and messages: a
// character of several bytes stays whole, unless it is one of the C1
// controls U+0080 to U+009F; a byte that starts no character is shown as
// EscapeControlBytes shows it.
std::string EscapeControlText(std::string_view text);

}  // namespace korvane
