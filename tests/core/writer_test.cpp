/*
 * Checks the nibble layout of composed tables, first as strings from ComposeTable and then as
 * files saved through the component. The layout tests turn a few source lines into a table, expand
 * it with ObjectNibbles and compare fields at computed positions. BucketList and ValueIndex read
 * the two offset lists back, and both lists give record positions counted from one base nibble.
 * The fixture tests set a list and a file name, trigger the save with setConvert(true), then look
 * at the file, the component's state and the names left in the folder.
 */
#include "composer.h"
#include "layout.h"
#include "rplkorvane.h"
#include "support.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvane;
using namespace korvane::layout;
using testing_support::Lines;
using testing_support::ObjectNibbles;
using testing_support::ReadFile;
using testing_support::ScratchFolder;
using testing_support::TableFrom;
using testing_support::WriteFile;

namespace {

// Four nibbles, lowest first: 275 is hex 113 and comes out as "3110".
std::string Slot(int value) { return NibbleField(static_cast<std::uint32_t>(value), 4); }

// Builds the expected empty table by hand, without the composer, so that a layout mistake in the
// composer can't also slip into the expectation.
std::string EmptyTableNibbles()
{
    // Nibbles 5 to 9, "C4200", are the length field, lowest nibble first: hex 24C is 588, the 593
    // nibbles of the table less the 5 before the field. Nibbles 11 to 15 are the entry count, here
    // zero.
    std::string nibbles = "EEB20C4200200000";
    // A slot holds the distance from itself to its list. Slot b stands at 16 + 4b and its empty
    // list at 272 + 5b, which makes 256 + b.
    for (int b = 0; b < 64; ++b)
        nibbles += Slot(256 + b);
    // An empty bucket is still a list, made of its terminator alone.
    for (int b = 0; b < 64; ++b)
        nibbles += "00000";
    // The last nibble is the record base, at 592. Record offsets count from it, so the first
    // record has offset 1 and "00000" is free to end a list.
    return nibbles + "0";
}

// The record offsets that bucket list b holds, walking from the start.
std::vector<int> BucketList(const std::string& nibbles, int bucket)
{
    // The lists begin after the 16 header nibbles and 64 slots of 4: 16 + 256 = 272. The walk
    // doesn't use the slots, so a wrong slot doesn't disturb what it reads.
    std::size_t p = 272;
    for (int b = 0; b < bucket; ++b) {
        while (nibbles.compare(p, 5, "00000") != 0)
            p += 5;
        // Steps over the terminator, onto the first field of the next bucket's list.
        p += 5;
    }
    std::vector<int> offsets;
    for (; nibbles.compare(p, 5, "00000") != 0; p += 5)
        offsets.push_back(static_cast<int>(FieldValue(nibbles, p, 5)));
    return offsets;
}

// Record offsets in the order of the value index. The index starts after the 64 terminators and
// the n bucket offsets, at 592 + 5n: with two entries its fields are at 602 and 607, and the
// record base follows at 612.
std::vector<int> ValueIndex(const std::string& nibbles)
{
    const int n = static_cast<int>(FieldValue(nibbles, 11, 5));
    std::vector<int> offsets;
    for (int c = 0; c < n; ++c)
        offsets.push_back(static_cast<int>(FieldValue(nibbles, 592 + 5 * n + 5 * c, 5)));
    return offsets;
}

// Turns the outcome of a step into a number: 0 when it returns normally, the code when it raises
// EInOutError. Other exceptions pass through and fail the test.
int InOutCode(const std::function<void()>& step)
{
    try {
        step();
    } catch (const platform::EInOutError& e) {
        return e.ErrorCode();
    }
    return 0;
}

}  // namespace

TEST(TableWriter, EmptyTableIs593Nibbles)
{
    const ComposedTable table = ComposeTable(platform::TStringList());
    EXPECT_EQ(table.length, 593);
    // The 8-character file header, then 297 bytes for 593 nibbles. The half byte left over is why
    // the next comparison stops at nibble 593.
    ASSERT_EQ(table.bytes.size(), 8u + 297u);
    EXPECT_EQ(table.bytes.substr(0, 8), "HPHP48-S");
    EXPECT_EQ(ObjectNibbles(table.bytes).substr(0, 593), EmptyTableNibbles());
    std::string zeros;
    for (int b = 0; b < 64; ++b)
        zeros += " 0";
    EXPECT_EQ(table.moyenne, zeros);
}

TEST(TableWriter, OneEntryTableLaysOutEveryField)
{
    const std::string bytes = TableFrom({"=A EQU #1"});
    ASSERT_EQ(bytes.size(), 8u + 307u);
    const std::string nibbles = ObjectNibbles(bytes);
    EXPECT_EQ(nibbles.substr(0, 16), "EEB20F5200210000");
    // The one entry lies in bucket 13 and adds 5 nibbles to that list, so the lists after it start
    // 5 later while slots 0 to 13 keep their empty-table values.
    for (int b = 0; b < 64; ++b)
        EXPECT_EQ(nibbles.substr(16 + 4 * b, 4), Slot(b < 14 ? 256 + b : 261 + b)) << "slot " << b;
    EXPECT_EQ(nibbles.substr(16 + 4 * 14, 4), "3110");
    EXPECT_EQ(nibbles.substr(337, 10), "1000000000");  // bucket 13: offset 1, terminator
    EXPECT_EQ(nibbles.substr(597, 5), "10000");        // value index
    EXPECT_EQ(nibbles.substr(602, 1), "0");            // record base
    EXPECT_EQ(nibbles.substr(603, 9), "100001014");    // value 1, length 1, "A"
    for (int b = 0; b < 64; ++b)
        EXPECT_EQ(BucketList(nibbles, b), b == 13 ? std::vector<int>{1} : std::vector<int>{}) << b;
}

TEST(TableWriter, RecordsFollowTheListAndTheIndexFollowsValues)
{
    const std::string nibbles = ObjectNibbles(TableFrom({"=B EQU #2", "=A EQU #1"}));
    // Per entry, 5 nibbles of bucket offset and 5 of value index stand before the records, so the
    // base is 612 here. A record takes 7 nibbles plus 2 per character: B fills offsets 1 to 9 and
    // A starts at 10.
    const int base = 592 + 10 * 2;
    EXPECT_EQ(nibbles.substr(base + 1, 9), "200001024");   // B at offset 1
    EXPECT_EQ(nibbles.substr(base + 10, 9), "100001014");  // A at offset 10
    EXPECT_EQ(ValueIndex(nibbles), (std::vector<int>{10, 1}));
    // Each entry adds 17 nibbles (5 in its bucket, 5 in the index, 7 of value and length) and 2
    // per character: 593 + 34 + 4 = 631. The length field leaves out the 5 nibbles before it.
    EXPECT_EQ(FieldValue(nibbles, 5, 5) + 5, 593u + 17 * 2 + 2 * 2);
}

TEST(TableWriter, RecordsHoldTheLargestValueBesideTheLargestNameLength)
{
    // Records alternate between odd and even nibbles: both are met.
    const std::string n254(254, 'N'), o255(255, 'O');
    const std::string nibbles = ObjectNibbles(TableFrom({"=" + n254 + " EQU #FFFFF", "=" + o255 + " EQU #FFFFE"}));
    // The first record starts at nibble 613 and the second at 613 + 7 + 508 = 1128.
    const std::size_t first = 592 + 10 * 2 + 1, second = first + 7 + 2 * 254;
    EXPECT_EQ(nibbles.substr(first, 9), "FFFFFEFE4");   // #FFFFF, 254, "N"
    EXPECT_EQ(nibbles.substr(second, 9), "EFFFFFFF4");  // #FFFFE, 255, "O"
}

TEST(TableWriter, BucketListsOrderByLengthThenReversedPrefix)
{
    // EJ and JB both hash to bucket 0; JB's reversed prefix "BJ" sorts first.
    const std::string single = [] {
        // Searches for a one-character name in bucket 0 instead of naming one, to set a shorter
        // name against the two-letter ones.
        for (int c = 1; c < 256; ++c)
            if ((NameHash(std::string(1, static_cast<char>(c))) & 0x3F) == 0)
                return std::string(1, static_cast<char>(c));
        return std::string();
    }();
    ASSERT_FALSE(single.empty());
    struct Case { std::vector<std::string> lines; std::vector<int> bucket0; };
    // Two-letter names make records of 11 nibbles, so successive offsets are 1, 12 and 23. An
    // empty name takes 7, which puts the record after it at 8.
    const Case cases[] = {
        {{"=EJ EQU #1", "=JB EQU #2"}, {12, 1}},
        {{"=JB EQU #2", "=EJ EQU #1"}, {1, 12}},
        {{"=EJ", "=JB", "=" + single}, {23, 12, 1}},
        {{"=", "=EJ"}, {1, 8}},  // the empty name lies in bucket 0 too, first
    };
    for (const Case& c : cases) {
        platform::TStringList lines;
        for (const auto& line : c.lines)
            lines.Append(line);
        EXPECT_EQ(BucketList(ObjectNibbles(ComposeTable(lines).bytes), 0), c.bucket0) << c.lines[0];
    }
}

TEST(TableWriter, ReversedPrefixLooksAtEightCharactersAtMost)
{
    // Two 9-letter names of one bucket that differ only in the ninth letter
    // compare equal, so the sort leaves the second first even though its
    // ninth letter sorts later.
    std::string first, second;
    // d starts after c, so the second name has the later ninth letter. Both loops stop at the
    // first pair that shares a bucket.
    for (char c = 'A'; c <= 'Z' && second.empty(); ++c)
        for (char d = static_cast<char>(c + 1); d <= 'Z' && second.empty(); ++d)
            if ((NameHash(std::string("ABCDEFGH") + c) & 0x3F) == (NameHash(std::string("ABCDEFGH") + d) & 0x3F)) {
                first = std::string("ABCDEFGH") + c;
                second = std::string("ABCDEFGH") + d;
            }
    ASSERT_FALSE(second.empty());
    const std::string nibbles = ObjectNibbles(ComposeTable(Lines({"=" + first, "=" + second})).bytes);
    // A nine-letter record takes 7 + 18 = 25 nibbles, hence offset 26. Were the ninth letter
    // compared, the expected order would be 1, 26.
    EXPECT_EQ(BucketList(nibbles, NameHash(first) & 0x3F), (std::vector<int>{26, 1}));
}

TEST(TableWriter, DuplicateNamesGetTwoRecordsInOneBucket)
{
    const std::string nibbles = ObjectNibbles(TableFrom({"=A EQU #1", "=A EQU #2"}));
    EXPECT_EQ(FieldValue(nibbles, 11, 5), 2u);
    EXPECT_EQ(BucketList(nibbles, 13).size(), 2u);
}

TEST(TableWriter, EqualValuesStandInTheSortsOrder)
{
    struct Case { int count; std::vector<int> order; };
    // The order among equal values is part of the expected output and isn't list order: four
    // entries at offsets 1, 12, 23 and 34 are indexed as 23, 34, 1, 12. A stable sort would fail
    // here.
    for (const Case& c : {Case{2, {1, 0}}, Case{3, {2, 1, 0}}, Case{4, {2, 3, 0, 1}}}) {
        platform::TStringList lines;
        std::vector<int> offsets;
        for (int i = 0; i < c.count; ++i) {
            lines.Append("=N" + std::to_string(i) + " EQU #7");
            offsets.push_back(1 + 11 * i);  // every record holds a 2-letter name
        }
        std::vector<int> expected;
        for (const int entry : c.order)
            expected.push_back(offsets[static_cast<std::size_t>(entry)]);
        EXPECT_EQ(ValueIndex(ObjectNibbles(ComposeTable(lines).bytes)), expected) << c.count;
    }
}

TEST(TableWriter, CountsEntriesPerBucket)
{
    const ComposedTable table = ComposeTable(Lines({"=A", "=EJ", "=JB", "=A"}));
    std::string expected;
    for (int b = 0; b < 64; ++b)
        expected += b == 0 ? " 2" : (b == 13 ? " 2" : " 0");
    EXPECT_EQ(table.moyenne, expected);
}

TEST(TableWriter, RefusesWhatTheFieldsCannotHold)
{
    struct Case { std::vector<std::string> lines; std::string message; };
    const std::string name255(255, 'N'), name256(256, 'N');
    // An entry with an empty name costs 17 nibbles. 7674 of them make 593 + 130458 = 131051, and
    // ten characters in the last name add 20 to reach 131071. One more character gives 131073,
    // since lengths grow by two.
    std::vector<std::string> tooMany(7673, "="), justFits(7674, "=");
    tooMany.push_back("=" + std::string(300, 'x'));  // refused for its name first
    justFits.back() = "=" + std::string(10, 'x');    // T = 131071 exactly
    // The cases also fix which refusal wins: an oversized value comes before an overlong name on
    // the same line, and a bad line comes before the total length.
    const Case cases[] = {
        {{"=A EQU #1", "=B EQU #100000"}, "Ligne 2 : la valeur #100000 dépasse #FFFFF"},
        {{"=B EQU #FFFFFFFF"}, "Ligne 1 : la valeur #FFFFFFFF dépasse #FFFFF"},
        {{"=" + name255, "=" + name256}, "Ligne 2 : le nom dépasse 255 caractères (256)"},
        {{"=" + name256 + " EQU #100000"}, "Ligne 1 : la valeur #100000 dépasse #FFFFF"},
        {std::vector<std::string>(7700, "="), "La table dépasse 131071 quartets (131493)"},
        {tooMany, "Ligne 7674 : le nom dépasse 255 caractères (300)"},
        {[&] { auto v = justFits; v.back() += "x"; return v; }(), "La table dépasse 131071 quartets (131073)"},
    };
    for (const Case& c : cases) {
        platform::TStringList lines;
        for (const auto& line : c.lines)
            lines.Append(line);
        try {
            ComposeTable(lines);
            ADD_FAILURE() << c.message;
        } catch (const ETableError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    platform::TStringList lines;
    for (const auto& line : justFits)
        lines.Append(line);
    EXPECT_EQ(ComposeTable(lines).length, 131071);
}

// Gives each test an empty scratch folder and a fresh component.
class TableComponent : public testing::Test {
protected:
    // Must stay declared before target, whose initializer asks it for a path.
    ScratchFolder folder;
    TRPLKorvane component{nullptr};
    std::string target = folder.Path("t.hp");
};

TEST_F(TableComponent, ActionsReadFalseAndFalseDoesNothing)
{
    component.setFileName(target);
    component.setConvert(false);
    component.setLoad(false);
    EXPECT_FALSE(std::filesystem::exists(target));
    // Assigning true performs the save during the assignment. The property still reads false
    // afterwards, and no list was set, so an empty one is enough.
    component.setConvert(true);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(component.convert());
    EXPECT_FALSE(component.load());
}

TEST_F(TableComponent, ConvertWritesTheComposedTableAndItsCounts)
{
    component.setListe(Lines({"=B EQU #2", "=A EQU #1"}));
    component.setFileName(target);
    component.setConvert(true);
    EXPECT_EQ(ReadFile(target), TableFrom({"=B EQU #2", "=A EQU #1"}));
    EXPECT_EQ(component.moyenne(), ComposeTable(component.liste()).moyenne);
    // Only the target may remain, with no working file beside it.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.hp"});
}

TEST_F(TableComponent, SetListeCopiesLinesAndTheirObjects)
{
    platform::TStringList lines;
    lines.Append("=A", 7);
    component.setListe(lines);
    // Emptying the source shows that the component holds its own lines and objects.
    lines.Clear();
    ASSERT_EQ(component.liste().Count(), 1);
    EXPECT_EQ(component.liste().Objects(0), 7);
}

TEST_F(TableComponent, FailedStepsRaiseTheirCodesAndKeepState)
{
    // The folder stays writable, so replacing this file by a rename could succeed despite its
    // mode. The expected code 5 requires the file's own permissions to be respected.
    WriteFile(folder.Path("readonly.hp"), "old table");
    ::chmod(folder.Path("readonly.hp").c_str(), 0444);
    struct Case { std::string path; int code; };
    const Case cases[] = {
        {folder.Path("nowhere/t.hp"), 3},
        {folder.Root().string(), 5},
        {folder.Path("readonly.hp"), 5},
#ifndef _WIN32
        {"/dev/full", 101},
#endif
    };
    // A marker that a finished conversion would overwrite with its counts, so finding it again
    // shows the failed step left the property alone.
    component.setMoyenne("earlier");
    component.setListe(Lines({"=A EQU #1"}));
    for (const Case& c : cases) {
        component.setFileName(c.path);
        EXPECT_EQ(InOutCode([&] { component.setConvert(true); }), c.code) << c.path;
        EXPECT_EQ(component.moyenne(), "earlier");
        EXPECT_EQ(component.liste().Count(), 1);
    }
    EXPECT_EQ(ReadFile(folder.Path("readonly.hp")), "old table");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"readonly.hp"});
}

TEST_F(TableComponent, RefusedTableTouchesNoFile)
{
    WriteFile(target, "old table");
    // The second value needs six nibbles where the field has five. The table has to be composed
    // before the target is opened, otherwise the old content would be lost or, below, an empty
    // new.hp would appear.
    component.setListe(Lines({"=A EQU #1", "=B EQU #FFFFFF"}));
    component.setFileName(target);
    component.setMoyenne("earlier");
    EXPECT_THROW(component.setConvert(true), ETableError);
    EXPECT_EQ(ReadFile(target), "old table");
    EXPECT_EQ(component.moyenne(), "earlier");
    EXPECT_EQ(component.liste().Count(), 2);
    component.setFileName(folder.Path("new.hp"));
    EXPECT_THROW(component.setConvert(true), ETableError);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("new.hp")));
}

#ifndef _WIN32  // modes and symbolic links are POSIX's
TEST_F(TableComponent, ReplacesKeepingPermissionsAndFollowingLinks)
{
    WriteFile(target, "old table");
    ::chmod(target.c_str(), 0640);
    // The link's target is relative and resolves from the link's own folder. Saving through it
    // must rewrite t.hp and leave the link a link.
    std::filesystem::create_symlink("t.hp", folder.Path("link.hp"));
    component.setFileName(folder.Path("link.hp"));
    component.setConvert(true);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.hp")));
    EXPECT_EQ(ReadFile(target), TableFrom({}));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.hp", "t.hp"}));
}
#endif
