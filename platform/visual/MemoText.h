// What a memo holds, whatever draws it: its capacity, the longest line its
// line list gives, and the one refusal of a character a file cannot hold.
#pragma once

#include "SysUtils.h"

#include <cstddef>

namespace platform {

// The most characters a memo holds.
inline constexpr std::size_t kMemoCapacity = std::size_t{64} << 20;
// A line read from a memo's line list is cut to this many characters.
inline constexpr std::size_t kMemoMaxLineLength = 4096;

// EInvalidOperation when a text of this length does not fit.
void CheckMemoFits(std::size_t length);

// Ours, not the class library's: a memo holds any character, a file only
// the 256 of ISO-8859-1.
class ETextEncodingError : public Exception {
public:
    explicit ETextEncodingError(int line);
};

}  // namespace platform
