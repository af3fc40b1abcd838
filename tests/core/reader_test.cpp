/*
 * Tests the loading of definition tables from packed files, against both the component and the
 * lower-level readers. Most input is built by the composer (ComposeTable or the TableFrom helper),
 * sometimes damaged on purpose, then written to a scratch file and loaded through TRPLKorvane,
 * whose lines are compared. Failed loads must throw and leave the component's earlier lines in
 * place. The last part skips files and the component: it runs ReadTable and TableText on the same
 * bytes and demands the same text or the same refusal.
 */
#include "composer.h"
#include "layout.h"
#include "reader.h"
#include "rplkorvane.h"
#include "support.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korvane;
using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::ScratchFolder;
using testing_support::TableFrom;
using testing_support::ToVector;
using testing_support::WriteFile;

namespace {

// Overwrites object nibbles from pos with the given digits.
std::string WithNibbles(std::string bytes, std::size_t pos, std::string_view digits)
{
    // Positions count nibbles after the 8-byte file header, low nibble first: pos 5 is the high
    // half of bytes[10]. Numbers are therefore given lowest digit first, so "0B200" stores
    // 0x002B0. Digits must be 0-9 or uppercase A-F, and the string must already reach the last
    // position, as nothing is grown.
    for (const char digit : digits) {
        const int value = digit <= '9' ? digit - '0' : digit - 'A' + 10;
        char& byte = bytes[8 + pos / 2];
        byte = static_cast<char>(pos % 2 == 0 ? (byte & 0xF0) | value : (byte & 0x0F) | (value << 4));
        ++pos;
    }
    return bytes;
}

using V = std::vector<std::string>;

class Reader : public testing::Test {
protected:
    // The name must be set before setLoad(true), which does the reading. Tests call this
    // repeatedly on one component, so each load has to replace the lines of the one before.
    V Load(const std::string& bytes)
    {
        WriteFile(path, bytes);
        component.setFileName(path);
        component.setLoad(true);
        return ToVector(component.liste());
    }

    // Declared ahead of path, whose initializer uses it.
    ScratchFolder folder;
    std::string path = folder.Path("t.hp");
    TRPLKorvane component{nullptr};
};

}  // namespace

TEST_F(Reader, GivesDefinitionLinesInValueOrder)
{
    // Loaded lines have a tab, five hex digits and a closing " *", whatever spacing or trailing
    // remark went in. Names keep bytes above 0x7F, a line without EQU counts as value 0, and
    // duplicates stay.
    struct Case { std::vector<std::string_view> lines; V loaded; };
    const Case cases[] = {
        {{}, {}},
        {{"=B EQU #2", "=A EQU #1"}, {"=A\tEQU #00001 *", "=B\tEQU #00002 *"}},
        {{"=X EQU #30 ; the third", "=Y\tEQU #2\tsecond", "=Z EQU #100 last"},
         {"=Y\tEQU #00002 *", "=X\tEQU #00030 *", "=Z\tEQU #00100 *"}},
        {{"=\xE9\x80\xFF EQU #5"}, {"=\xE9\x80\xFF\tEQU #00005 *"}},
        {{"= EQU #FFFFF", "=same", "=same"}, {"=same\tEQU #00000 *", "=same\tEQU #00000 *", "=\tEQU #FFFFF *"}},
    };
    for (const Case& c : cases) {
        platform::TStringList lines;
        for (const auto line : c.lines)
            lines.Append(std::string(line));
        EXPECT_EQ(Load(ComposeTable(lines).bytes), c.loaded);
    }
}

TEST_F(Reader, LoadsTheLargestTableTheWriterMakes)
{
    // 7674 entries, one of them named with ten letters: T = 131071, the
    // file 65544 bytes, all of which must come back.
    platform::TStringList lines;
    // Values go in descending, from #7673 to #1, so the front and back checks also prove the
    // sorting. The digits are decimal text read as hex, which still gives distinct values in the
    // same order.
    for (int i = 0; i < 7673; ++i)
        lines.Append("= EQU #" + std::to_string(7673 - i));
    lines.Append("=TENLETTERS EQU #FFFFF");
    const ComposedTable table = ComposeTable(lines);
    ASSERT_EQ(table.length, 131071);
    ASSERT_EQ(table.bytes.size(), 65544u);
    const V loaded = Load(table.bytes);
    ASSERT_EQ(loaded.size(), 7674u);
    EXPECT_EQ(loaded.front(), "=\tEQU #00001 *");
    EXPECT_EQ(loaded.back(), "=TENLETTERS\tEQU #FFFFF *");
}

TEST_F(Reader, LoadsATableThatMayOnlyBeRead)
{
    // Load would write the file just before reading it; here the chmod has to fall between the
    // two, so the steps are spelled out.
    WriteFile(path, TableFrom({"=A EQU #1"}));
    ::chmod(path.c_str(), 0444);
    component.setFileName(path);
    component.setLoad(true);
    EXPECT_EQ(ToVector(component.liste()), V{"=A\tEQU #00001 *"});
}

TEST_F(Reader, IgnoresTheHeaderLettersAndWhatFollowsTheObject)
{
    std::string bytes = TableFrom({"=A EQU #1"});
    bytes.replace(0, 8, "HPHP48-E");
    EXPECT_EQ(Load(bytes), V{"=A\tEQU #00001 *"});
    // The filler brings the file to 65536 bytes, still under the 65544 limit that the refusal
    // cases probe.
    bytes.resize(65536, '\x5A');
    EXPECT_EQ(Load(bytes), V{"=A\tEQU #00001 *"});
}

TEST_F(Reader, RefusesWhatIsNoReadableTableAndKeepsItsLines)
{
    const std::string one = TableFrom({"=A EQU #1"});        // T = 612, index 597, record 603
    const std::string two = TableFrom({"=B EQU #2", "=A EQU #1"});
    struct Case { const char* what; std::string bytes; };
    // Each case damages one field or length of a good table. The count takes nibbles 11 to 15, so
    // it needs 8 object bytes; 15 bytes in all leave only 7, or nibbles 0 to 13. "20000" makes the
    // count 2 where one entry exists, and "F0" at 608 makes the name length 15. The oversized case
    // is padded to 65545 bytes, one more than the largest table.
    const Case cases[] = {
        {"empty file", ""},
        {"header alone", "HPHP48-S"},
        {"no room for the count", one.substr(0, 15)},
        {"over 65544 bytes", one + std::string(65545 - one.size(), '\0')},
        {"wrong prolog", WithNibbles(one, 0, "EEB21")},
        {"text file", "=A\tEQU #00001 *\r\n=B\tEQU #00002 *\r\n"},
        {"size beyond the data", WithNibbles(one, 5, "0B200")},   // 0x2B0 + 5 > 614 nibbles
        {"object cut short", one.substr(0, one.size() - 2)},
        {"count beyond the object", WithNibbles(one, 11, "20000")},
        {"huge count", WithNibbles(one, 11, "FFFFF")},
        {"offset beyond the object", WithNibbles(one, 597, "A0000")},
        {"offset wraps far", WithNibbles(one, 597, "FFFFF")},
        {"name beyond the object", WithNibbles(one, 608, "F0")},
        {"second record beyond", WithNibbles(two, 592 + 5 * 2 + 5, "F1000")},
        {"size shorter than the records", WithNibbles(one, 5, "00600")},
    };
    for (const Case& c : cases) {
        // Set afresh for every case, so lines wrongly replaced by one case cannot affect the next.
        component.setListe(Lines({"=KEPT"}));
        WriteFile(path, c.bytes);
        component.setFileName(path);
        try {
            component.setLoad(true);
            ADD_FAILURE() << c.what;
        } catch (const ETableError& e) {
            EXPECT_EQ(e.Message(), "Le fichier " + path + " n'est pas une table de définitions valide") << c.what;
        }
        EXPECT_EQ(ToVector(component.liste()), V{"=KEPT"}) << c.what;
    }
}

TEST_F(Reader, FailedFileStepKeepsTheLines)
{
    component.setListe(Lines({"=KEPT"}));
    struct Case { std::string path; int code; };
    // The three paths are an absent file, a file in an absent folder, and a folder in place of a
    // file. Each has its own I/O code, and none may surface as ETableError.
    for (const Case& c : {Case{folder.Path("missing.hp"), 2}, Case{folder.Path("no/where.hp"), 3},
                          Case{folder.Root().string(), 5}}) {
        component.setFileName(c.path);
        try {
            component.setLoad(true);
            ADD_FAILURE() << c.path;
        } catch (const platform::EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.path;
        }
        EXPECT_EQ(ToVector(component.liste()), V{"=KEPT"});
    }
}

namespace {

// ReadTable's lines, each followed by end; "refused" when it refuses the bytes.
std::string ReaderText(const std::string& bytes, std::string_view end)
{
    // TableBytes is built inside the try, so a refusal by either it or ReadTable counts. Table
    // lines begin with "=", so "refused" cannot be mistaken for text, and an empty table gives ""
    // instead.
    try {
        std::string text;
        for (const std::string& line : ReadTable(TableBytes(bytes)))
            text.append(line).append(end);
        return text;
    } catch (const ENotATable&) {
        return "refused";
    }
}

// TableText's whole text, which its pieces must spell too.
std::string TextOf(const std::string& bytes, std::string_view end)
{
    try {
        const TableBytes table(bytes);
        const TableText text(table, end);
        std::string pieces;
        text.Pieces([&](std::string_view piece) { pieces += piece; });
        EXPECT_EQ(pieces, text.Whole());
        EXPECT_EQ(text.Size(), pieces.size());
        return pieces;
    } catch (const ENotATable&) {
        return "refused";
    }
}

}  // namespace

// TableText reads the packed bytes a word at a time, and sixteen name bytes
// at a time: at either nibble, up to the last byte, it writes ReadTable's
// lines and refuses what ReadTable refuses.
TEST(TableText, WritesTheReadersLinesWhateverTheNamesAndWhereverTheBytesEnd)
{
    const std::string_view ends[] = {"\r\n", "\n", "", "<a long end>\r\n"};
    // Lengths sit on and around multiples of 8 and 16, where word and block reads change over, and
    // run up to 255.
    for (const std::size_t length : {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 254, 255}) {
        platform::TStringList lines;
        for (int k = 0; k < 3; ++k) {
            std::string name(length, ' ');
            // 37 shares no factor with 62, so any 62 neighbouring letters differ and a misplaced
            // byte shows up. The k * 11 shift keeps the three names apart.
            for (std::size_t i = 0; i < length; ++i)
                name[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[(i * 37 + k * 11) % 62];
            lines.Append("=" + name + " EQU " + layout::HexValue(0xFFFFF - 77777 * k));
        }
        lines.Append("=X EQU #1");
        const std::string bytes = ComposeTable(lines).bytes;
        for (const std::string_view end : ends) {
            // Without this, two refusals would match and the comparison below would prove nothing.
            ASSERT_NE(ReaderText(bytes, end), "refused") << length;
            EXPECT_EQ(TextOf(bytes, end), ReaderText(bytes, end)) << length;
        }
        // Cut anywhere, and with any byte of the fixed fields, the index
        // or the records spoilt.
        const std::size_t index = layout::kFileHeader.size() + layout::IndexAt(4) / 2;
        // Sizes run from 0 to 16, the header plus the fields through the count, then jump to the
        // byte where the index of four entries starts, skipping the stretch between.
        for (std::size_t size = 0; size <= bytes.size(); size = size == 16 ? index : size + 1)
            EXPECT_EQ(TextOf(bytes.substr(0, size), "\n"), ReaderText(bytes.substr(0, size), "\n")) << size;
        for (std::size_t at = 0; at < bytes.size(); at = at == 16 ? index : at + 1)
            for (const char spoilt : {'\x00', '\xFF'}) {
                // Some spoilt bytes, such as header letters, still leave a readable table, so the
                // expected result comes from ReadTable rather than being a fixed refusal.
                std::string changed = bytes;
                changed[at] = spoilt;
                EXPECT_EQ(TextOf(changed, "\r\n"), ReaderText(changed, "\r\n")) << at;
            }
    }
}
