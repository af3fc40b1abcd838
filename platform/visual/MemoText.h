// What a memo holds, whatever draws it: its capacity, the longest line its
// line list gives, how its lines go from bytes to characters and back, and
// the one refusal of a character a file cannot hold.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The most characters a memo holds.
inline constexpr std::size_t kMemoCapacity = std::size_t{64} << 20;
// A line read from a memo's line list is cut to this many characters.
inline constexpr std::size_t kMemoMaxLineLength = 4096;

// EInvalidOperation when a text of this length does not fit.
void CheckMemoFits(std::size_t length);

// Ours, not the class library's: a memo holds any character, a file only
// what its line's encoding can write (a lone surrogate, in UTF-8).
class ETextEncodingError : public Exception {
public:
    explicit ETextEncodingError(int line);
};

// How a memo's lines go from bytes to characters and back, as every front
// end shows names: a line that is well-formed UTF-8 shows as UTF-8, any
// other byte for byte as Latin-1. The bytes never change: a line as the
// memo was given it is written back as it was read, so an unchanged text
// saves byte for byte. A line typed or changed is written as UTF-8 when it
// holds a character above U+00FF, or when the text given read as UTF-8 (a
// line read so, none read as Latin-1); as Latin-1 otherwise, one byte a
// character, as the calculator takes a name.
class TMemoEncoding {
public:
    // Whether a line of bytes shows as UTF-8. A line that holds a character
    // a memo takes as a break (U+2028, U+2029, U+FDD0, U+FDD1) shows byte
    // for byte, so that the memo keeps the file's lines.
    static bool ShowsAsUtf8(std::string_view line);
    // Read the same either way.
    static bool IsAscii(std::string_view line);

    // Takes a text's lines as the memo shows them, in order, then what they
    // were read as.
    class Reader {
    public:
        // ShowsAsUtf8, counted.
        bool Take(std::string_view line);
        // text: the lines taken, once more, for a text that mixes both.
        TMemoEncoding Finish(std::string_view text) const;

    private:
        std::size_t utf8_ = 0;
        std::size_t latin1_ = 0;
    };

    // Writes lines back to bytes, each in its turn from the first.
    class Writer {
    public:
        explicit Writer(const TMemoEncoding& encoding) : encoding_(encoding) {}
        // The line's characters (UTF-16 code units) as bytes, appended;
        // false for a lone surrogate, written as '?'.
        template <class Char>
        bool Append(std::string& bytes, std::basic_string_view<Char> line);

    private:
        const TMemoEncoding& encoding_;
        std::unordered_map<std::string, std::size_t> taken_;
    };

    // Whether a line's bytes depend on the lines before it.
    bool HasMixedLines() const { return !mixed_.empty(); }

private:
    bool utf8Text_ = false;
    // In a text that mixes both readings, for each line read as UTF-8 that
    // Latin-1 could hold (as UTF-8), how every line showing so was read, in
    // order: the text given is written back byte for byte.
    std::unordered_map<std::string, std::vector<bool>> mixed_;
};

// text, as a memo's Text() gives it (CR LF between lines), with line put in
// at index or the line at index taken out, as the line list does.
std::string WithLineInserted(std::string_view text, int index, std::string_view line);
std::string WithLineDeleted(std::string_view text, int index);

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
