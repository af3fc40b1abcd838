// The definition lines of a text: what "Open Text File" keeps of a file,
// and, for korvane-cli, where each kept line stood in it.
#pragma once

#include "Classes.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// A memo line is at most this long; longer lines are cut.
inline constexpr std::size_t kMaxLineLength = 4096;

// Some Windows editors start a UTF-8 text with it; it is no part of a line.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where a kept line stood: its line number in the text, from 1, and whether
// it was cut to kMaxLineLength.
struct LinePlace {
    std::size_t number = 0;
    bool cut = false;
};

// Filters a text that comes in pieces: skips a byte-order mark at its very
// start, ends at its first NUL, and hands every line that is not empty and
// begins with "=" (cut to kMaxLineLength) to the sink. Only an "=" at a
// line's start can begin a kept line, so the scan jumps from "=" to "=" and
// never walks the dropped lines, except to count their breaks when asked.
class DefinitionFilter {
public:
    using Sink = std::function<void(std::string&& line, LinePlace place)>;

    explicit DefinitionFilter(Sink sink, bool countLines = false);

    // Takes the next piece; false once the text has ended at a NUL, after
    // which pieces are ignored.
    bool Feed(std::string_view piece);
    // Hands on the last line when the text did not end with a break.
    void Finish();

    // The text's first bytes, up to eight, for telling a table file apart.
    std::string_view Start() const { return std::string_view(start_, startSize_); }

private:
    void Scan(std::string_view piece);
    void Take(const char* from, const char* to);
    void Count(const char* from, const char* to);
    void Hand(std::string&& line, bool cut);

    Sink sink_;
    bool countLines_;
    bool ended_ = false;
    bool atLineStart_ = true;  // the text's start, or the last piece ended a line
    bool open_ = false;        // line_ holds a kept line not ended yet
    bool openCut_ = false;
    bool afterCr_ = false;     // the last byte counted was a CR
    std::size_t breaks_ = 0;   // line breaks counted so far
    std::size_t openNumber_ = 0;
    char start_[8] = {};
    std::size_t startSize_ = 0;
    std::string mark_;  // the text's first bytes while they may still be a mark
    bool marked_ = false;  // the mark has been looked for
    std::string line_;
};

// Appends to lines every line of text that is not empty and begins with
// "=", cut to kMaxLineLength. Dropped lines cost no allocation.
void KeepDefinitionLines(std::string_view text, platform::TStringList& lines);

// The definition lines of a text file (EFOpenError when it cannot be opened),
// read in pieces so that memory stays flat; textLength, when given, receives
// the length of the whole text up to its first NUL. Reading stops as soon as
// the text passes limit: textLength is then past limit, and the lines are
// those of the text read so far.
platform::TStringList ReadDefinitionFile(const std::string& path, std::size_t* textLength = nullptr,
                                         std::size_t limit = std::numeric_limits<std::size_t>::max());

// The kept lines of a text, each with its place, for korvane-cli.
struct DefinitionText {
    platform::TStringList lines;
    std::vector<LinePlace> places;
    std::string start;  // the text's first bytes, up to eight
};

// Reads a text file or, for "-", standard input through the filter and keeps
// its lines with their places. It stops reading and raises ETableError at
// the first kept line that takes the table past the largest object the
// format holds, so no text can take more memory than one table's lines.
DefinitionText ReadDefinitionText(const std::string& path);

}  // namespace korvane
