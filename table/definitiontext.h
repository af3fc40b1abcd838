// The definition lines of a text: what "Open Text File" keeps of a file,
// and, for korvane-cli, where each kept line stood in it. Texts come as
// bytes, in pieces; io/textfile reads them from files.
#pragma once

#include <cstddef>
#include "keptlines.h"

#include <functional>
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

// A text ends at its first NUL.
inline std::string_view TextBeforeNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// Filters a text that comes in pieces: skips a byte-order mark at its very
// start, ends at its first NUL, and hands every line that is not empty and
// begins with "=" (cut to kMaxLineLength) to the sink. Only an "=" at a
// line's start can begin a kept line, so the scan jumps from "=" to "=" and
// never walks the dropped lines, except to count their breaks when asked.
class DefinitionFilter {
public:
    using Sink = std::function<void(std::string&& line, LinePlace place)>;

    explicit DefinitionFilter(Sink sink, bool countLines = false);
    // Counts lines and adds each kept line, with its number, to kept: no
    // string and no call through a function per line (docs/performance.md).
    explicit DefinitionFilter(KeptLines& kept);

    // Takes the next piece; false once the text has ended at a NUL, after
    // which pieces are ignored.
    bool Feed(std::string_view piece);
    // Hands on the last line when the text did not end with a break.
    void Finish();
    // Tells the number of each line dropped for the blanks (spaces, TABs)
    // before its "=", which the window's filter does not trim; lines must
    // be counted.
    void OnIndented(std::function<void(std::size_t line)> tell) { indented_ = std::move(tell); }

    // The text's first bytes, up to eight, for telling a table file apart.
    std::string_view Start() const { return std::string_view(start_, startSize_); }
    // The line the text has reached, from 1: where the NUL that ends it
    // stands. Known only when lines are counted.
    std::size_t Line() const { return breaks_ + 1; }

private:
    bool FindsNul() const;  // the scan finds the text's NUL itself
    void Scan(std::string_view piece);
    void Take(const char* from, const char* to);
    void Count(const char* from, const char* to);
    const char* CountToEquals(const char* p, const char* end);
    void Hand(std::string_view line, bool cut);
    void HandToSink(std::string_view line, bool cut);
    bool Indented(const char* equals, const char* begin) const;

    Sink sink_;
    KeptLines* kept_ = nullptr;
    std::function<void(std::size_t)> indented_;
    bool blankLead_ = false;  // the last piece ended in blanks after a line's start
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

// Looks at the bytes from a text's first NUL on, fed in pieces: NULs alone
// pad a text, as some editors do, and any other byte among them means the
// file goes on past its text. They are looked at for as long as the largest
// table, so that an endless run of NULs (/dev/zero) ends the look.
class NulTail {
public:
    // False once nothing more can change HoldsMore.
    bool Feed(std::string_view piece);
    bool HoldsMore() const { return more_; }

private:
    std::size_t looked_ = 0;
    bool more_ = false;
};

// Every line of text that is not empty and begins with "=", cut to
// kMaxLineLength. Dropped lines cost no allocation.
std::vector<std::string> KeepDefinitionLines(std::string_view text);

}  // namespace korvane
