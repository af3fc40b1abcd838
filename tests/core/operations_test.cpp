// io/operations: the steps korvane-cli and the page share, called directly.
#include "layout.h"
#include "lookup.h"
#include "Files.h"
#include "commands.h"
#include "support.h"
#include "tableerror.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>

#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

using namespace testing_support;
using korvane::Finding;
using korvane::FindingKind;
using korvane::TextCheck;

namespace {

// convert's notices told one by one, then its refusal raised, as korvane-cli
// tells them.
korvane::Converted ConvertTold(const korvane::DefinitionText& text,
                               const std::function<void(const korvane::Notice&)>& tell)
{
    korvane::Converted c = korvane::Convert(text);
    for (const korvane::Notice& n : c.notices)
        tell(n);
    if (c.refusal)
        std::rethrow_exception(c.refusal);
    return c;
}

std::vector<korvane::Notice> NoticesOf(const std::string& text, korvane::Converted* converted = nullptr)
{
    ScratchFolder folder;
    WriteFile(folder.Path("t.txt"), text);
    std::vector<korvane::Notice> notices;
    korvane::Converted c = ConvertTold(korvane::ReadDefinitionText(folder.Path("t.txt")),
                                                [&](const korvane::Notice& n) { notices.push_back(n); });
    if (converted)
        *converted = std::move(c);
    return notices;
}

}  // namespace

TEST(Operations, ConvertTellsEachNoticeWithItsLineAndKind)
{
    struct Case {
        std::string text;
        std::vector<std::pair<std::size_t, korvane::NoticeKind>> notices;
    };
    const std::string longComment(5000, 'c');
    const std::string nul(1, '\0');
    const std::vector<Case> cases{
        {"=A\tEQU #1 *\n", {}},
        {"* a comment\n", {{0, korvane::NoticeKind::Empty}}},
        {"=A\tEQU #1 *\n=B\tXX #2\n", {{2, korvane::NoticeKind::Misread}}},
        {"=A\tEQU #1 *\n=C\tEQU #2 *" + longComment + "\n", {{2, korvane::NoticeKind::Cut}}},
        // Several notices of one line, in their order, and the lines noted
        // after the last indented one as well as before it.
        {"=A\tEQU #1 *\n  =I\n=A\tXX" + longComment + "\n=B\tEQU #2 *\n=A\tEQU #3 *\n  =J\n=C\tEQU #4 *\n=C\tXX\n=D\tEQU #5 *" +
             longComment + "\n",
         {{2, korvane::NoticeKind::Misread}, {3, korvane::NoticeKind::Cut}, {3, korvane::NoticeKind::Misread},
          {3, korvane::NoticeKind::Misread}, {5, korvane::NoticeKind::Misread}, {6, korvane::NoticeKind::Misread},
          {8, korvane::NoticeKind::Misread}, {8, korvane::NoticeKind::Misread}, {9, korvane::NoticeKind::Cut}}},
        // The NUL's own line, after the lines before it.
        {"=A\tEQU #1 *\n=B\tXX #2\r\n" + nul + "=C\tEQU #3 *\n",
         {{2, korvane::NoticeKind::Misread}, {3, korvane::NoticeKind::Dropped}}},
        {"=A\tEQU #1 *\r" + nul + "\n", {{2, korvane::NoticeKind::Dropped}}},
        {nul + "=A\tEQU #1 *\n", {{1, korvane::NoticeKind::Dropped}, {0, korvane::NoticeKind::Empty}}},
        // NULs alone pad the text.
        {"=A\tEQU #1 *\n" + std::string(3, '\0'), {}},
    };
    for (const Case& c : cases) {
        korvane::Converted converted;
        const std::vector<korvane::Notice> notices = NoticesOf(c.text, &converted);
        std::vector<std::pair<std::size_t, korvane::NoticeKind>> got;
        for (const korvane::Notice& n : notices)
            got.emplace_back(n.line, n.kind);
        EXPECT_EQ(got, c.notices) << c.text.substr(0, 40);
        EXPECT_EQ(converted.notices.size(), c.notices.size());

        // The window converts the lines it kept of the file, with where they
        // stood: it tells each notice as korvane-cli does, from one compose.
        ScratchFolder folder;
        WriteFile(folder.Path("t.txt"), c.text);
        korvane::KeptPlaces kept;
        const platform::TStringList lines =
            korvane::ReadDefinitionFile(folder.Path("t.txt"), nullptr, SIZE_MAX, &kept);
        const korvane::Converted window = korvane::Convert(lines, kept);
        ASSERT_EQ(window.notices.size(), notices.size()) << c.text.substr(0, 40);
        for (std::size_t i = 0; i < notices.size(); ++i)
            EXPECT_EQ(korvane::Located(window.notices[i], false), korvane::Located(notices[i], false));
        EXPECT_EQ(window.table.bytes, converted.table.bytes);
    }
    const std::vector<korvane::Notice> empty = NoticesOf("");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].warning, "aucune ligne de définition, la table écrite est vide");
    EXPECT_EQ(empty[0].error, "aucune ligne de définition");
}

// convert notes its warnings while it composes, where equal names meet in
// a bucket, and check finds them line by line: on texts full of misread
// lines, repeated names and distinct long names of one bucket key, both
// tell the same lines, in line order, refused text or not.
TEST(Operations, ConvertWarnsOfWhatCheckFindsMisread)
{
    // Names of one length, one first eight bytes and one bucket share one
    // run of equal keys, equal or not.
    std::vector<std::string> names{"", "A", "B", "AB", "PREFIX__X"};
    for (char a = 'A'; a <= 'Z' && names.size() < 12; ++a)
        for (char b = 'A'; b <= 'Z' && names.size() < 12; ++b)
            if (const std::string name = std::string("PREFIX__") + a + b;
                korvane::layout::BucketOf(name) == korvane::layout::BucketOf("PREFIX__AA"))
                names.push_back(name);
    ASSERT_EQ(names.size(), 12u);
    std::mt19937 rng(18);
    auto pick = [&](std::initializer_list<const char*> choices) {
        return std::string(choices.begin()[rng() % choices.size()]);
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 80);
        for (int i = 0; i < n; ++i) {
            const std::string& name = names[rng() % names.size()];
            const std::string value = rng() % 3 ? "EQU #" + std::to_string(rng() % 100000) + " *"
                                                : pick({"EQU #12G4", "EQU #123456789", "equ #5", "EQU\t#5", "EQU #",
                                                        "XX", "EQU #5x *", "EQU #FFFFFF", "EQU #100000"});
            text += (rng() % 8 == 0 ? "* comment\n=" : "=") + name + pick({"\t", " ", "   "}) + value + "\n";
        }
        std::string expected;
        TextCheck check([&](Finding&& f) {
            if (f.kind == FindingKind::Misread && f.where > 0)
                expected += std::to_string(f.where) + ": " + f.message + "\n";
        });
        check.Feed(text);
        check.Finish();

        ScratchFolder folder;
        WriteFile(folder.Path("t.txt"), text);
        std::string told;
        bool refused = false;
        try {
            ConvertTold(korvane::ReadDefinitionText(folder.Path("t.txt")), [&](const korvane::Notice& notice) {
                if (notice.line > 0)
                    told += std::to_string(notice.line) + ": " + notice.warning + "\n";
            });
        } catch (const korvane::ETableError&) {
            refused = true;
        }
        EXPECT_EQ(told, expected) << text;
        bool tooLarge = false;
        for (const char* value : {"#FFFFFF", "#100000\n", "#123456789"})
            tooLarge |= text.find(value) != std::string::npos;
        EXPECT_EQ(refused, tooLarge) << text;
    }
}

TEST(Operations, ConvertRefusesATableGivenAsText)
{
    EXPECT_THROW(NoticesOf(TableFrom({"=A\tEQU #1 *"})), korvane::ETableError);
}

// One input, opened once: the head and the rest come from the same handle,
// and the rest is read only while it can still change the findings. Read
// here through standard input, whose offset then tells how far check read.
TEST(Operations, CheckReadsOneInputOnlyAsFarAsItMatters)
{
    const std::string longText = "* " + std::string(korvane::kCheckHead, 'c') + "\n";
    const std::string line = "=A\tEQU #1 *\n";
    const std::string binary(korvane::kCheckHead + 1, '\x01');
    struct Case { std::string bytes; std::string last; bool readToEnd; };
    const Case cases[] = {
        // a finding on the last line, which the head does not hold
        {longText + line + "=B\tXX #2\n=C\tEQU #3 *\n", ":3: ", true},
        // judged no text in its head: the rest is not read
        {binary + line + line, ": ni une table ni un texte de définitions", false},
        // bytes after a NUL past the head: nothing that follows counts
        {longText + std::string("\0x", 2) + std::string(200000, 'y'), ": ni une table ni un texte de définitions",
         false},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        WriteFile(folder.Path("in"), c.bytes);
        const int saved = ::dup(STDIN_FILENO);
        const int fd = ::open(folder.Path("in").c_str(), O_RDONLY);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
        std::vector<std::string> found;
        korvane::Check(korvane::Input::File("-"),
                       [&](const korvane::CheckFinding& f) { found.push_back(korvane::Located(f)); });
        const off_t read = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        ASSERT_FALSE(found.empty()) << c.last;
        EXPECT_EQ(found.back().rfind(c.last, 0), 0u) << found.back();
        EXPECT_EQ(read == static_cast<off_t>(c.bytes.size()), c.readToEnd) << c.last << ": read " << read;
    }
}

namespace {

// What a read of a text gives, its refusal included, to compare two reads.
std::string TextRead(const std::function<korvane::DefinitionText()>& read)
{
    try {
        const korvane::DefinitionText text = read();
        std::string out = "start " + text.start + "; NUL line " + std::to_string(text.nulLine) + "\n";
        for (std::size_t i = 0; i < text.lines.Count(); ++i)
            out += std::to_string(text.lines.Number(i)) + (text.lines[i].flags & korvane::KeptLines::kCut ? " cut " : " ")
                   + std::string(text.lines.Name(i)) + " " + std::to_string(text.lines[i].value) + "\n";
        for (const std::size_t line : text.indented)
            out += "indented " + std::to_string(line) + "\n";
        return out;
    } catch (const platform::Exception& e) {
        return "refused: " + e.Message();
    }
}

std::vector<std::string> CheckRead(const std::function<void(const std::function<void(const korvane::CheckFinding&)>&)>& check)
{
    std::vector<std::string> found;
    check([&](const korvane::CheckFinding& f) { found.push_back(korvane::Located(f)); });
    return found;
}

}  // namespace

// The page reads a file it holds in memory: it must read as the file does,
// piece boundaries, NULs and limits included.
TEST(Operations, BytesInMemoryReadAsTheirFile)
{
    const std::size_t piece = 64 * 1024;
    const std::string line = "=A\tEQU #1 *\n";
    std::string straddling(piece - 5, '*');
    straddling = "=B\tEQU #2 *\n*" + straddling.substr(14) + "\n=STRADDLE\tEQU #3 *\n";
    const std::string longText = "* " + std::string(korvane::kCheckHead, 'c') + "\n";
    const struct Case { const char* what; std::string bytes; } cases[] = {
        {"empty", ""},
        {"lines", line + "=B\tXX #2\n=A\tEQU #3 *\r\n"},
        {"a line across a piece boundary", straddling},
        {"a cut line", "=" + std::string(5000, 'x') + "\tEQU #1 *\n" + line},
        {"NULs that pad the text", line + std::string(300, '\0')},
        {"text after a NUL", line + std::string("\0=B\tEQU #2 *\n", 14)},
        {"a finding past the head", longText + line + "=B\tXX #2\n"},
        {"no text in the head", std::string(korvane::kCheckHead + 1, '\x01') + line},
        {"a NUL past the head", longText + std::string("\0x", 2) + std::string(200000, 'y')},
        {"a table", TableFrom({"=A\tEQU #1 *", "=B\tEQU #2 *"})},
        {"a text too long for a table", [] {
             std::string text;
             for (int i = 0; i < 4000; ++i)
                 text += "=N" + std::to_string(1000000000 + i) + "\tEQU #1 *\n";
             return text;
         }()},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.Path("in");
        WriteFile(path, c.bytes);
        const std::string fromFile = TextRead([&] { return korvane::ReadDefinitionText(path); });
        EXPECT_EQ(TextRead([&] { return korvane::DefinitionTextOf(c.bytes); }), fromFile) << c.what;
        // Fed as a browser hands a file over, in pieces of any size.
        for (const std::size_t size : {std::size_t{1}, std::size_t{7}, piece + 3, c.bytes.size() + 1}) {
            EXPECT_EQ(TextRead([&] {
                          korvane::DefinitionTextReader reader;
                          for (std::size_t at = 0; at < c.bytes.size() && reader.Feed(c.bytes.substr(at, size));)
                              at += size;
                          return reader.Finish();
                      }),
                      fromFile)
                << c.what << ", in pieces of " << size;
        }
        EXPECT_EQ(CheckRead([&](const auto& report) { korvane::Check(korvane::Input::Memory(c.bytes), report); }),
                  CheckRead([&](const auto& report) { korvane::Check(korvane::Input::File(path), report); }))
            << c.what;
    }
}

TEST(Operations, ValuesAndLookups)
{
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> values{
        {"#2C5", 0x2C5}, {"2c5", 0x2C5}, {"#FFFFFFFF", 0xFFFFFFFF}, {"#", std::nullopt},
        {"", std::nullopt}, {"#123456789", std::nullopt}, {"#2G", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& [text, value] : values)
        EXPECT_EQ(korvane::ParseValue(text), value) << text;

    const std::string bytes = TableFrom({"=A\tEQU #5 *", "=B\tEQU #5 *"});
    const korvane::TableBytes table(bytes);
    korvane::TableLookup lookup(table);
    EXPECT_EQ(korvane::FindByValue(lookup, 5).lines.size(), 2u);
    EXPECT_EQ(korvane::FindByName(lookup, "A").missing, nullptr);
    EXPECT_STREQ(korvane::FindByName(lookup, "C").missing, "Aucune entrée de ce nom.");
    EXPECT_STREQ(korvane::FindByValue(lookup, 6).missing, "Aucune entrée de cette valeur.");
}
