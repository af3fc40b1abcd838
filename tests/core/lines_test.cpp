#include "definitionline.h"
#include "definitiontext.h"
#include "keptlines.h"
#include "layout.h"
#include "order.h"
#include "support.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace korvane;

TEST(DefinitionLine, YieldsNameAndValue)
{
    struct Case { std::string line; std::string name; std::uint32_t value; };
    const Case cases[] = {
        {"=DUP\tEQU #2C5 *", "DUP", 0x2C5},
        {"=DUP EQU #2c5", "DUP", 0x2C5},
        {"=DUP\tequ #2C5", "DUP", 0},          // the keyword is case-sensitive
        {"=DUP", "DUP", 0},
        {"=X EQU # 12", "X", 0},               // no digit right after the #
        {"= DUP EQU #1", "", 1},
        {"=\tDUP EQU #1", "", 1},
        {"=A=B EQU #2", "A=B", 2},
        {"EQU #7 =NAME", "NAME", 7},
        {"=N EQU #123456789", "N", 0x23456789},  // a ninth digit shifts the first out
        {"=N EQU #FFFFFFFF", "N", 0xFFFFFFFF},
        {"no definition here", "", 0},
        {"=N EQU  #5", "N", 0},                // two spaces are not the keyword
        {"=N EQU #1F; comment EQU #2", "N", 0x1F},
        {"=N EQU #5g", "N", 5},
        {"=\xE9t\xE9 EQU #3", "\xE9t\xE9", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefName(c.line), c.name) << c.line;
        EXPECT_EQ(DefValue(c.line), c.value) << c.line;
    }
}

TEST(DefinitionLine, ComposesAndParsesBack)
{
    EXPECT_EQ(DefLine("DUP", 0x2C5), "=DUP\tEQU #002C5 *");
    EXPECT_EQ(DefLine("", 0), "=\tEQU #00000 *");
    EXPECT_EQ(DefLine("BIG", 0x123456), "=BIG\tEQU #123456 *");
    const std::string line = DefLine("A=B\xFF", 0xFFFFF);
    EXPECT_EQ(DefName(line), "A=B\xFF");
    EXPECT_EQ(DefValue(line), 0xFFFFFu);
}

TEST(DefinitionText, KeepsOnlyLinesThatBeginWithEquals)
{
    platform::TStringList kept;
    KeepDefinitionLines("* comment\r\n\r\n=A EQU #1\r\n  =A EQU #1\r\nEQU #2 =B\n=C\r=D", kept);
    EXPECT_EQ(testing_support::ToVector(kept), (std::vector<std::string>{"=A EQU #1", "=C", "=D"}));
}

TEST(DefinitionText, CutsLongLinesTo4096Characters)
{
    const std::string longLine = "=" + std::string(5000, 'X');
    platform::TStringList kept;
    KeepDefinitionLines(longLine + "\n=B\n", kept);
    ASSERT_EQ(kept.Count(), 2);
    EXPECT_EQ(kept.Strings(0), longLine.substr(0, 4096));
    EXPECT_EQ(kept.Strings(1), "=B");
}

// The writer's own reading of a kept line, which takes a shorter way when a
// TAB ends the name and "EQU #" follows, against the plain readers.
TEST(KeptLines, ReadEachLineAsThePlainReadersDo)
{
    const std::string lines[] = {
        "=DUP\tEQU #2C5 *",
        "=ABCDEFGHIJ\tEQU #FFFFF *",      // a name longer than the key's prefix
        "=ABCDEFGH\tEQU #1", "=ABCDEFG\tEQU #1",  // eight and seven bytes
        "=DUP EQU #2C5",                   // a space ends the name
        "=ABEQU #12",                      // the keyword begins inside the name
        "=ABEQU\tEQU #12", "=EQU\tEQU #3",
        "=N\tEQU #", "=N\tEQU #5g", "=N\tEQU #123456789", "=N\tEQU #ffffe",
        "=N\tEQU  #5", "=N\t\tEQU #5", "=N\tequ #5",
        "=\tEQU #1", "=", "=N", "=N\t", "=N\tEQU",
        "=N\tEQU #1\tEQU #2", "=A=B\tEQU #2",
        "=\xE9t\xE9\tEQU #3",
        "=" + std::string(300, 'L') + "\tEQU #4 *",  // past the longest name
        // Where the name's end is looked for sixteen bytes, then eight, at a time.
        "=" + std::string(15, 'M') + "\tEQU #5", "=" + std::string(16, 'M') + "\tEQU #5",
        "=" + std::string(16, 'M'), "=" + std::string(23, 'M') + " EQU #5", "=" + std::string(31, 'M') + "\t",
    };
    KeptLines kept;
    for (std::size_t i = 0; i < std::size(lines); ++i)
        kept.Add(lines[i], i + 1);
    ASSERT_EQ(kept.Count(), std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const std::string& line = lines[i];
        const std::string_view name = NameIn(line);
        const ValueText value = ValueTextFrom(line, name.size() > 2 ? name.size() - 2 : 0);
        EXPECT_EQ(kept.Name(i), name) << line;
        EXPECT_EQ(kept[i].value, value.value) << line;
        EXPECT_EQ((kept[i].flags & KeptLines::kMisread) == 0, ReadsAsWritten(line, name.size(), value)) << line;
        EXPECT_EQ(kept[i].prefix, BucketKeyOf(name).prefix) << line;
        EXPECT_EQ(kept[i].bucket, layout::BucketOf(name)) << line;
        EXPECT_EQ(kept.Number(i), i + 1) << line;
        // Kept in one arena that grows as they come: each still reads back.
        EXPECT_EQ(kept.Line(i), kept[i].flags & KeptLines::kMisread ? line : "=" + std::string(name)) << line;
    }
}

// Line numbers are kept in 32 bits, and set aside past them.
TEST(KeptLines, KeepEveryLineNumber)
{
    const std::size_t numbers[] = {1, 0xFFFFFFFE, 0xFFFFFFFF, SIZE_MAX, 7, 0xFFFFFFFF, SIZE_MAX - 1, 8};
    KeptLines kept;
    for (const std::size_t number : numbers)
        kept.Add("=N\tEQU #1", number);
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(kept.Number(i), numbers[i]) << i;
}
