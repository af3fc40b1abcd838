#include "definitiontext.h"

#include "Files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

constexpr auto kBreaks = [] {
    std::array<bool, 256> breaks{};
    breaks['\n'] = breaks['\r'] = true;
    return breaks;
}();

// Kept lines are walked eight bytes at a time: a word with no CR and no LF
// is passed whole, and the last bytes go one lookup each.
const char* LineEnd(const char* p, const char* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (hasZeroByte(word ^ ('\n' * kOnes)) || hasZeroByte(word ^ ('\r' * kOnes)))
            break;
        p += 8;
    }
    while (p < end && !kBreaks[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// Keeps the lines that begin with "=" of a text that comes in pieces. Only
// an "=" at the start or right after a CR or LF can begin a kept line, so
// the scan jumps from "=" to "=" with memchr and never walks the dropped
// lines; a kept line cut by the end of a piece is finished from the next.
class DefinitionFilter {
public:
    explicit DefinitionFilter(platform::TStringList& lines) : lines_(lines) {}

    void Feed(std::string_view piece)
    {
        if (piece.empty())
            return;
        const char* const begin = piece.data();
        const char* const end = begin + piece.size();
        const char* p = begin;
        if (open_) {
            p = LineEnd(p, end);
            Take(begin, p);
            if (p == end)
                return;
            lines_.Append(std::move(line_));
            line_.clear();
            open_ = false;
        }
        while (const void* found = std::memchr(p, '=', static_cast<std::size_t>(end - p))) {
            const char* q = static_cast<const char*>(found);
            const bool lineStart = q == begin ? atLineStart_ : (q[-1] == '\n' || q[-1] == '\r');
            if (!lineStart) {
                p = q + 1;
                continue;
            }
            p = LineEnd(q + 1, end);
            if (p == end) {
                Take(q, p);
                open_ = true;
                return;
            }
            lines_.Append(std::string(q, std::min<std::size_t>(static_cast<std::size_t>(p - q), kMaxLineLength)));
        }
        atLineStart_ = end[-1] == '\n' || end[-1] == '\r';
    }

    void Finish()
    {
        if (open_)
            lines_.Append(std::move(line_));
        open_ = false;
    }

private:
    void Take(const char* from, const char* to)
    {
        const std::size_t room = kMaxLineLength - line_.size();
        line_.append(from, std::min<std::size_t>(static_cast<std::size_t>(to - from), room));
    }

    platform::TStringList& lines_;
    bool atLineStart_ = true;  // the text's start, or the last piece ended a line
    bool open_ = false;        // line_ holds a kept line not ended yet
    std::string line_;
};

}  // namespace

void KeepDefinitionLines(std::string_view text, platform::TStringList& lines)
{
    DefinitionFilter filter(lines);
    filter.Feed(text);
    filter.Finish();
}

platform::TStringList ReadDefinitionFile(const std::string& path, std::size_t* textLength)
{
    platform::TStringList lines;
    DefinitionFilter filter(lines);
    const std::size_t length = platform::ReadTextFilePieces(path, [&](std::string_view piece) { filter.Feed(piece); });
    filter.Finish();
    if (textLength)
        *textLength = length;
    return lines;
}

}  // namespace korvane
