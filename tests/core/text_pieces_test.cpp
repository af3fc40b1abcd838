// The definition text filter where a text file is read in pieces: what
// straddles a piece boundary is kept as if the text came whole.
#include "definitiontext.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
