// Names, paths and messages as a terminal may safely show them.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// text with each control character as \xHH, so that no name can move the
// cursor, retitle or clear a terminal: the C0 controls but TAB, DEL, and
// the C1 controls, whether as the bytes 0x80 to 0x9F outside a character or
// as the UTF-8 characters U+0080 to U+009F. Any other well-formed UTF-8
// character stays whole (À, Œ, €); the bytes of a name in a single-byte
// code page that start no character stay as they are unless they are C1.
std::string EscapeControlText(std::string_view text);

// A name, or a line that holds one, as a terminal, a page or a window shows
// it: as UTF-8 when it is well-formed UTF-8, each byte as its Latin-1
// character otherwise (É for 0xC9), with control characters as \xHH as
// above. The bytes stored are never changed; only their showing is.
std::string ShownName(std::string_view name);
bool IsUtf8(std::string_view text);

}  // namespace korvane
