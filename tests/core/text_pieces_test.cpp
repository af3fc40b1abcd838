// The definition text filter where a text file is read in pieces: what
// straddles a piece boundary is kept as if the text came whole.
#include "definitiontext.h"
#include "support.h"
#include "textfile.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace korvane;
using testing_support::ScratchFolder;
using testing_support::ToVector;
using testing_support::WriteFile;

namespace {

// The text reader's piece size.
constexpr std::size_t kPiece = 64 * 1024;
const std::string kFirst = "=FIRST\tEQU #1 *";

// A text whose bytes `before` end the first piece and `after` open the
// second; a kept line and a dropped one fill the rest of the first piece.
std::string AcrossBoundary(const std::string& before, const std::string& after)
{
    std::string text = kFirst + "\r\n*";
    text.append(kPiece - text.size() - before.size() - 1, '-');
    text += '\n';
    return text + before + after;
}

// "=", then xs x's, then ys y's.
std::string LongLine(std::size_t xs, std::size_t ys)
{
    std::string line = "=";
    line.append(xs, 'x');
    line.append(ys, 'y');
    return line;
}

}  // namespace

TEST(TextPieces, KeepWhatStraddlesAPieceBoundaryAsAWholeTextWould)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string before;
        std::string after;
        V kept;  // after kFirst
    };
    const Case cases[] = {
        {"a line split in its name", "=SPL", "IT\tEQU #2 *\n=NEXT\n", {"=SPLIT\tEQU #2 *", "=NEXT"}},
        {"a line split right after its =", "=", "SPLIT\n", {"=SPLIT"}},
        {"a line opening the second piece", "", "=SECOND\n", {"=SECOND"}},
        {"an = opening the second piece inside a line", "* x ", "=NOT\n=YES", {"=YES"}},
        {"an = after a lone CR ending the first piece", "* x\r", "=YES\n", {"=YES"}},
        {"CR LF split after a whole line", "=A\r", "\n=B\r\n", {"=A", "=B"}},
        {"CR LF split after a line open at the piece's end", "=A", "\r\n=B", {"=A", "=B"}},
        {"CR LF split, then no line", "=A\r", "\n", {"=A"}},
        {"a long line cut across the boundary", LongLine(2999, 0), LongLine(0, 3000).substr(1) + "\n=B\n",
         {LongLine(2999, 1096), "=B"}},
        {"a line longer than a piece", LongLine(10, 0), LongLine(0, kPiece + 10).substr(1) + "\r\n=B",
         {LongLine(10, 4085), "=B"}},
        {"a NUL opening the second piece ends an open line", "=A", std::string("\0=B\n", 4), {"=A"}},
        {"a NUL in the second piece", "=A\n", std::string("=B\0=C\n", 6), {"=A", "=B"}},
        {"a NUL in the second piece after a line break", "=A\n", std::string("=B\n\0=C\n", 7), {"=A", "=B"}},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const std::string text = AcrossBoundary(c.before, c.after);
        ASSERT_EQ(text.size(), kPiece + c.after.size()) << c.what;
        const std::string whole = text.substr(0, text.find('\0'));
        V expected{kFirst};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());

        platform::TStringList kept;
        KeepDefinitionLines(whole, kept);
        EXPECT_EQ(ToVector(kept), expected) << c.what << ", whole";

        WriteFile(folder.Path("text.txt"), text);
        std::size_t length = 0;
        EXPECT_EQ(ToVector(ReadDefinitionFile(folder.Path("text.txt"), &length)), expected) << c.what << ", read";
        EXPECT_EQ(length, whole.size()) << c.what;
    }
}

TEST(ReadDefinitionFile, StopsReadingOnceTheTextPassesItsLimit)
{
    ScratchFolder folder;
    const std::string line = "=NAME\tEQU #1 *\n";
    std::string text;
    while (text.size() < 3 * kPiece)
        text += line;
    WriteFile(folder.Path("text.txt"), text);
    const struct {
        std::size_t limit;
        bool past;
    } cases[] = {{text.size(), false}, {text.size() - 1, true}, {kPiece, true}, {0, true}};
    for (const auto& c : cases) {
        std::size_t length = 0;
        const platform::TStringList lines = ReadDefinitionFile(folder.Path("text.txt"), &length, c.limit);
        EXPECT_EQ(length > c.limit, c.past) << c.limit;
        if (!c.past)
            EXPECT_EQ(static_cast<std::size_t>(lines.Count()), text.size() / line.size());
        else
            EXPECT_LE(length, c.limit + kPiece) << "read no piece past the one that passed it";
    }
}

#ifndef _WIN32
// The window's read of a text far beyond the memo's capacity, as a child
// whose peak memory is measured.
TEST(ReadDefinitionFile, ATextFarPastTheLimitCostsMemoryOfTheLimitOnly)
{
    if (testing_support::kAddressSanitizer)
        GTEST_SKIP() << "peak memory is AddressSanitizer's own";
    constexpr std::size_t kLimit = std::size_t{64} << 20;  // the memo's capacity
    ScratchFolder folder;
    const std::string path = folder.Path("big.txt");
    {
        std::string block;
        while (block.size() < (1u << 20))
            block += "=DEFINITION_" + std::to_string(block.size()) + "\tEQU #12345 * with a comment\n";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (std::size_t written = 0; written < (std::size_t{200} << 20); written += block.size())
            ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::size_t length = 0;
        const platform::TStringList lines = ReadDefinitionFile(path, &length, kLimit);
        _exit(length > kLimit && lines.Count() > 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t peak = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    EXPECT_LT(peak, 4 * kLimit) << "peak " << (peak >> 20) << " MiB";
}
#endif

// Each kept line's number, however the text is split in two: a line right
// after the last one's break is told apart without the counting pass, and
// an LF that opens a piece after a CR ends no second line.
TEST(TextPieces, NumberEachKeptLineWhereverThePiecesSplit)
{
    const std::string text = "=A\tEQU #1\r\n=B\tEQU #2\n=C\tEQU #3\r=D\tEQU #4\r\n\r\n=E\n\n=F\r\n\n\r=G\n";
    const std::vector<std::size_t> numbers{1, 2, 3, 4, 6, 8, 11};
    for (std::size_t split = 0; split <= text.size(); ++split) {
        KeptLines kept;
        DefinitionFilter filter(kept);
        filter.Feed(std::string_view(text).substr(0, split));
        filter.Feed(std::string_view(text).substr(split));
        filter.Finish();
        std::vector<std::size_t> got;
        for (std::size_t i = 0; i < kept.Count(); ++i)
            got.push_back(kept.Number(i));
        EXPECT_EQ(got, numbers) << "split at " << split;
        EXPECT_EQ(filter.Line(), 12u) << "split at " << split;
    }
}

// A NUL ends the text wherever it stands, also where the line-counting scan
// finds it itself in a piece it was given whole: the lines, their numbers,
// the line reached and the text's start are those of the text cut there.
TEST(TextPieces, ANulEndsTheTextWhereverTheScanMeetsIt)
{
    const std::string body = "=A\tEQU #1\r\n  =I\n* x =N\r\n=B\tEQU #2\r";
    const std::string nul(1, '\0');
    std::vector<std::string> texts;
    for (std::size_t at = 0; at <= body.size(); ++at)
        texts.push_back(body.substr(0, at) + nul + "=AFTER\tEQU #3\r\n" + body);
    texts.push_back(std::string(100, '\n') + "=L" + std::string(70, 'x') + nul + "x\n=M\n");
    texts.push_back(std::string(200, '-') + nul + "\n=M\n");
    texts.push_back(std::string(kByteOrderMark.substr(0, 2)) + nul + "=M\n");
    // The lines kept, with their numbers, the indented ones, the line
    // reached and the text's start; and whether the filter asked for more.
    auto read = [](std::string_view first, std::string_view second, bool& more) {
        KeptLines kept;
        DefinitionFilter filter(kept);
        std::string got;
        filter.OnIndented([&](std::size_t line) { got += "indented " + std::to_string(line) + "|"; });
        more = filter.Feed(first);
        more = filter.Feed(second) && more;
        filter.Finish();
        got += std::string(filter.Start()) + "|" + std::to_string(filter.Line());
        for (std::size_t i = 0; i < kept.Count(); ++i)
            got += "|" + std::to_string(kept.Number(i)) + ":" + kept.Line(i);
        return got;
    };
    for (const std::string& text : texts) {
        bool more = false;
        const std::string expected = read(text.substr(0, text.find('\0')), {}, more);
        for (std::size_t split = 0; split <= text.size(); ++split) {
            const std::string got = read(std::string_view(text).substr(0, split), std::string_view(text).substr(split), more);
            EXPECT_EQ(got, expected) << "split at " << split << " of " << testing::PrintToString(text);
            EXPECT_FALSE(more) << "split at " << split << " of " << testing::PrintToString(text);
        }
    }
}

namespace {

// The kept lines, each with its number, then the lines dropped for their
// indent, and the line reached: what the filter finds of a text.
struct Found {
    std::string lines;
    std::size_t line = 0;
    std::string Told() const { return lines + "|line " + std::to_string(line); }
};

std::string Listed(const KeptLines& kept, const std::vector<std::size_t>& indented)
{
    std::string lines;
    for (std::size_t i = 0; i < kept.Count(); ++i)
        lines += "|" + std::to_string(kept[i].number) + ":" + kept.Line(i);
    for (const std::size_t line : indented)
        lines += "|indented " + std::to_string(line);
    return lines;
}

// What the filter should find, read byte by byte.
Found ReadByteByByte(std::string_view bytes)
{
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    std::string kept, indented, line;
    std::size_t number = 1;
    auto endLine = [&] {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == 0 && line[0] == '=')
            kept += "|" + std::to_string(number) + (line.size() > kMaxLineLength ? " cut:" : ":")
                    + line.substr(0, kMaxLineLength);
        else if (first != std::string::npos && line[first] == '=')
            indented += "|indented " + std::to_string(number);
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        endLine();
        ++number;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    endLine();
    return {kept + indented, number};
}

// What the filter finds, the text fed in two pieces split at split.
Found Filtered(std::string_view text, std::size_t split)
{
    std::string kept, indented;
    DefinitionFilter filter([&](std::string&& line, LinePlace place) {
        kept += "|" + std::to_string(place.number) + (place.cut ? " cut:" : ":") + line;
    }, true);
    filter.OnIndented([&](std::size_t line) { indented += "|indented " + std::to_string(line); });
    if (filter.Feed(text.substr(0, split)))
        filter.Feed(text.substr(split));
    filter.Finish();
    return {kept + indented, filter.Line()};
}

// unit repeated, cut to size bytes.
std::string Repeated(std::string_view unit, std::size_t size)
{
    std::string bytes;
    while (bytes.size() < size)
        bytes += unit;
    bytes.resize(size);
    return bytes;
}

}  // namespace

// The scan goes over blocks of 32 bytes and groups of 256, with breaks
// summed in byte lanes that must be added up before they pass 255, and
// tells CR LF texts apart: a break, an "=", a NUL or a piece's end on either
// side of those boundaries must number every line as a reading byte by byte.
TEST(TextPieces, NumberEachLineWhereverTheScansBlocksFall)
{
    const std::string fillers[] = {"\n", "\r\n", "\r", "* a dropped line\n", "* a dropped line\r\n",
                                   "* dropped\r", "* x\n\r\n\r", "x"};
    const std::string marks[] = {"=K\tEQU #1 *\n", "\t=I\n", "x=M\r\n", std::string("\0=N\n", 4), "\r", "\n",
                                 "=" + std::string(kMaxLineLength, 'c') + "\r\n"};
    const std::size_t places[] = {0, 1, 31, 32, 33, 255, 256, 257, 7935, 7936, 7937, 8191, 8192, 8193};
    for (const std::string& filler : fillers)
        for (const std::string& mark : marks)
            for (const std::size_t at : places) {
                const std::string text = Repeated(filler, at) + mark + Repeated(filler, 600) + "=END\r\n" + filler;
                const std::string expected = ReadByteByByte(text).Told();
                for (const std::size_t split : {text.size(), at - (at > 0), at, at + 1, at + mark.size()})
                    ASSERT_EQ(Filtered(text, split).Told(), expected)
                        << testing::PrintToString(filler) << " then " << testing::PrintToString(mark) << " at " << at
                        << ", split at " << split;
            }
}

// convert's read ends the text where the filter finds its NUL, in whichever
// piece of the file it stands, and tells a NUL that more than NULs follow.
TEST(TextPieces, ReadEndsTheTextAtItsNulInAnyPiece)
{
    ScratchFolder folder;
    const std::string path = folder.Path("text.txt");
    for (const std::size_t at : {std::size_t{0}, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece})
        for (const bool more : {false, true}) {
            const std::string body = Repeated("=A\tEQU #1\n  =I\r\n* a dropped line\n\n\n\n\n\n\n\n", at);
            WriteFile(path, body + (more ? std::string("\0=B\n", 4) : std::string(3, '\0')));
            const DefinitionText read = ReadDefinitionText(path);
            KeptLines kept;
            std::vector<std::size_t> indented;
            DefinitionFilter filter(kept);
            filter.OnIndented([&](std::size_t line) { indented.push_back(line); });
            filter.Feed(body);
            filter.Finish();
            EXPECT_EQ(Listed(read.lines, read.indented), Listed(kept, indented)) << at;
            EXPECT_EQ(read.nulLine, more ? ReadByteByByte(body).line : 0) << at;
        }
}
