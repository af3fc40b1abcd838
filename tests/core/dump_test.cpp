#include "composer.h"
#include "layout.h"
#include "structuredump.h"
#include "support.h"
#include "tablefile.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korvane;
using namespace korvane::layout;
using testing_support::ScratchFolder;
using testing_support::TableFrom;
using testing_support::ToVector;
using testing_support::WriteFile;

namespace {

std::vector<std::string> Listing(const std::string& bytes)
{
    return ListStructure(korvane::TableBytes(bytes));
}

std::string Repeat(const std::string& s, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += s;
    return out;
}

}  // namespace

TEST(StructureDump, ListsTheEmptyTable)
{
    std::vector<std::string> expected{"EEB20C4200200000"};
    for (int i = 0; i < 8; ++i) {
        std::string line;
        for (int j = 0; j < 8; ++j)
            line += NibbleField(static_cast<std::uint32_t>(256 + 8 * i + j), 4) + " ";
        expected.push_back(line);
    }
    EXPECT_EQ(expected[1], "0010 1010 2010 3010 4010 5010 6010 7010 ");
    for (int i = 0; i < 8; ++i)
        expected.push_back(Repeat("00000 ", 8));
    expected.push_back("");  // the empty value index
    EXPECT_EQ(Listing(TableFrom({})), expected);
}

TEST(StructureDump, ListsRecordsInFileOrder)
{
    const auto lines = Listing(TableFrom({"=B EQU #2", "=A EQU #1"}));
    // B's record takes nine nibbles (five of value, two of length, two of name), so B lies at
    // offset 1 and A at 10. The index gives A's offset first, yet the record lines keep B first.
    ASSERT_EQ(lines.size(), 1u + 8 + 8 + 1 + 2);
    EXPECT_EQ(lines[17], "A0000 10000 ");
    EXPECT_EQ(lines[18], "00002 B");
    EXPECT_EQ(lines[19], "00001 A");
}

TEST(StructureDump, ShowsAFullBucketOnItsGroupsLine)
{
    // Three entries named A fall into bucket 13, the sixth of the second group.
    const auto lines = Listing(TableFrom({"=A EQU #1", "=A EQU #2", "=A EQU #3"}));
    EXPECT_EQ(lines[10], Repeat("00000 ", 5) + "31000 A0000 10000 00000 " + Repeat("00000 ", 2));
}

TEST(StructureDump, BreaksTheIndexEveryEightGroups)
{
    struct Case { int entries; std::vector<std::size_t> groups; };
    // A count that is a multiple of eight leaves an empty line after the last full one, hence the
    // 0 after 8.
    for (const Case& c : {Case{7, {7}}, Case{8, {8, 0}}, Case{9, {8, 1}}, Case{16, {8, 8, 0}}}) {
        platform::TStringList lines;
        for (int i = 0; i < c.entries; ++i)
            lines.Append("=N EQU #" + std::to_string(i));
        const auto listing = Listing(ComposeTable(lines).bytes);
        for (std::size_t k = 0; k < c.groups.size(); ++k)
            EXPECT_EQ(listing.at(17 + k).size(), 6 * c.groups[k]) << c.entries << " entries, line " << k;
        EXPECT_EQ(listing.size(), 17 + c.groups.size() + c.entries) << c.entries;
    }
}

TEST(StructureDump, RecordsStopAtTheObjectsEnd)
{
    // Bytes after the object are no records, and a size field short of the
    // last record hides it rather than listing half of it.
    std::string bytes = TableFrom({"=AB EQU #1", "=C EQU #2"});
    const auto whole = Listing(bytes);
    EXPECT_EQ(Listing(bytes + std::string(40, '\0')), whole);
    // The size field starts at nibble 5, the high half of object byte 2, and counts from there.
    // Losing 4 ends the object at nibble 629, inside C's record, which runs from 624 to 633.
    bytes[8 + 2] = static_cast<char>(bytes[8 + 2] & 0x0F);  // size 0x274 becomes 0x270
    const auto cut = Listing(bytes);
    ASSERT_EQ(cut.size(), whole.size() - 1);
    EXPECT_EQ(cut.back(), "00001 AB");
}

TEST(StructureDump, RefusesWhatCannotBeListed)
{
    const std::string one = TableFrom({"=A EQU #1"});
    std::string openBucket = one;
    // The bucket lists start at nibble 272, which is object byte 136. With every nibble from there
    // on set to 1, no 00000 group can end a list.
    openBucket.replace(8 + 136, std::string::npos, std::string(one.size() - 8 - 136, '\x11'));
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"empty file", ""},
        {"shorter than the header", "HPHP"},
        {"no header line", one.substr(0, 15)},
        {"slots cut", one.substr(0, 8 + 100)},
        {"bucket lists cut", one.substr(0, 8 + 200)},
        {"a list with no terminator", openBucket},
        {"index beyond the data", [&] { std::string b = one; b[8 + 7] = '\xFF'; return b; }()},
        {"over 65544 bytes", one + std::string(65545 - one.size(), '\0')},
    };
    for (const Case& c : cases) {
        try {
            ListStructure(korvane::TableBytes(c.bytes));
            ADD_FAILURE() << c.what;
        } catch (const ETableError& e) {
            EXPECT_EQ(e.Message(), korvane::NotATable().Message()) << c.what;
        }
    }
}

TEST(StructureDump, ListsTheLargestTableTheWriterMakes)
{
    // These entries fill 593 + 17 * 7674 + 2 * 10 = 131071 nibbles, or 65544 bytes with the
    // header, the most the reader takes.
    platform::TStringList lines;
    for (int i = 0; i < 7673; ++i)
        lines.Append("=");
    lines.Append("=TENLETTERS EQU #FFFFF");
    const auto listing = Listing(ComposeTable(lines).bytes);
    EXPECT_EQ(listing.size(), 17u + 7674 / 8 + 1 + 7674);
    EXPECT_EQ(listing.back(), "FFFFF TENLETTERS");
}

TEST(StructureDump, ReadsATableThatMayOnlyBeRead)
{
    ScratchFolder folder;
    WriteFile(folder.Path("t.hp"), TableFrom({"=A EQU #1"}));
    ::chmod(folder.Path("t.hp").c_str(), 0444);
    EXPECT_EQ(ToVector(ReadStructure(folder.Path("t.hp"))).back(), "00001 A");
    EXPECT_THROW(ReadStructure(folder.Path("missing.hp")), platform::EInOutError);
}
