// What a memo holds, whatever draws it: its capacity, the longest line its
// line list gives, and the one refusal of a character a file cannot hold.
#pragma once

#include "Classes.h"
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

class TMemo;

// The memo's lines as a view of its text: a line read is cut to 4096
// characters, the empty line after a final break is not counted, and a
// line is deleted with its following break. Each back end implements it
// over its own memo.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}

    int Count() const override;
    std::string Get(int index) const override;
    Object Objects(int) const override { return 0; }
    void Insert(int index, const std::string& line, Object object = 0) override;
    void Delete(int index) override;
    void Clear() override;
    // The text becomes every line followed by CR LF, set in one step.
    void Assign(const TStrings& source) override;

private:
    TMemo& memo_;
};

}  // namespace platform
