// The table verifier, the text checker, the lookups and the filter's line
// places: every table the writer makes is sound, every single-field damage
// is reported where it is, and lookups read only what they must.
#include "definitiontext.h"
#include "layout.h"
#include "lookup.h"
#include "composer.h"
#include "definitionline.h"
#include "tableerror.h"
#include "support.h"
#include "verify.h"
#include "textfile.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace korvane;
using namespace std::string_literals;
using testing_support::Lines;
using testing_support::ObjectNibbles;

namespace {

// The inverse of ObjectNibbles: copies the header, then joins the digits in pairs with the low
// nibble first, so "C2" gives byte 0x2C. Digits must be 0-9 or capital A-F, and an odd last digit
// is dropped because the loop needs a whole pair.
std::string FromNibbles(std::string_view header, const std::string& nibbles)
{
    std::string bytes(header);
    auto value = [](char digit) { return digit <= '9' ? digit - '0' : digit - 'A' + 10; };
    for (std::size_t k = 0; k + 1 < nibbles.size(); k += 2)
        bytes += static_cast<char>(value(nibbles[k]) | value(nibbles[k + 1]) << 4);
    return bytes;
}

// Gives an empty string for no findings, so comparing with "" both tests that a table is sound and
// prints what was found when it is not.
std::string Describe(const std::vector<Finding>& findings)
{
    std::string text;
    for (const Finding& f : findings)
        text += "  nibble " + std::to_string(f.where) + ": " + f.message + "\n";
    return text;
}

// Random tables whose names collide often: short names of few letters,
// equal values, empty names, duplicates.
platform::TStringList RandomLines(std::mt19937& rng)
{
    platform::TStringList lines;
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
        std::string name;
        // 0 to 11 letters out of six. The byte 0xE9 is negative where char is signed, so a hash or
        // comparison that forgets the cast to unsigned can show up here.
        for (std::uint32_t k = rng() % 12; k > 0; --k)
            name += "ABEJ\x01\xE9"[rng() % 6];
        // About a quarter of the values are 7, which gives the value index runs of equal values;
        // the others spread over the 20 bits of a value.
        lines.Append(DefLine(name, rng() % 4 == 0 ? 7 : rng() & 0xFFFFF));
    }
    return lines;
}

// Builds a table exactly at the limit of 131071 nibbles. An entry takes 17 nibbles plus 2 per name
// byte, on top of a fixed 593. Here 248 entries give 4216, and 247 * 255 + 146 = 63131 name bytes
// give 126262; 593 + 4216 + 126262 = 131071. One more name byte would pass the limit, so a change
// to these counts must keep the sum.
platform::TStringList LargestLines()
{
    platform::TStringList lines;
    for (int i = 0; i < 247; ++i) {
        std::string name(255, static_cast<char>('A' + i % 26));
        // The filler letter comes round again after 26 names, so the numbers 100 to 346 make the
        // names distinct. Three digits replace three letters, which keeps the length at 255.
        name.replace(0, 3, std::to_string(100 + i));
        lines.Append(DefLine(name, static_cast<std::uint32_t>(i * 977 % 0x100000)));
    }
    lines.Append(DefLine(std::string(146, 'Z'), 0xFFFFF));
    return lines;
}

}  // namespace

// Composes the empty table, the largest one and 300 random ones from a fixed seed, so a failure
// comes back on the next run. Each table is verified first, then searched by the name and by the
// value of each of its lines.
TEST(VerifyTable, EveryTableTheWriterMakesIsSoundAndFindsEachEntry)
{
    std::mt19937 rng(12);
    std::vector<platform::TStringList> tables{Lines({}), LargestLines()};
    for (int i = 0; i < 300; ++i)
        tables.push_back(RandomLines(rng));
    for (const platform::TStringList& lines : tables) {
        const std::string bytes = ComposeTable(lines).bytes;
        // Sound, but for what the lines themselves hold: an empty name, a
        // name given twice, each found once, at the record that shows it.
        std::set<std::string> names;
        // What the verifier is due to report: one empty name and one repeated name at most,
        // however many lines have them. Empty names stay out of the set, since two of them count
        // as empty and not as a repetition.
        bool empty = false, again = false;
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string name = DefName(lines.Strings(i));
            empty |= name.empty();
            again |= !name.empty() && !names.insert(name).second;
        }
        std::string expected;
        for (const Finding& f : VerifyTable(bytes)) {
            const bool isEmpty = f.message == "le nom de l'enregistrement qui commence ici est vide";
            const bool isAgain = f.message.find(" est déjà celui de l'enregistrement du quartet ") != std::string::npos;
            if (!(isEmpty && empty) && !(isAgain && again))
                expected += f.message + "\n";
            // A flag is spent by its first finding, so a second one of the same kind lands in
            // expected and fails the test. A flag still set after the loop means that a due
            // finding never came.
            empty &= !isEmpty;
            again &= !isAgain;
        }
        ASSERT_EQ(expected, "") << lines.Text();
        ASSERT_FALSE(empty || again) << lines.Text();
        const TableBytes lookupTable(bytes);
    TableLookup lookup(lookupTable);
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string name = DefName(lines.Strings(i));
            const std::uint32_t value = DefValue(lines.Strings(i));
            // Repeated names and equal values give several entries, so it is enough that one of
            // them carries the line's other half.
            bool byName = false, byValue = false;
            for (const TableEntry& e : lookup.ByName(name))
                byName |= e.value == value;
            for (const TableEntry& e : lookup.ByValue(value))
                byValue |= e.name == name;
            EXPECT_TRUE(byName && byValue) << name;
        }
    }
}

// Damages a sound table in one place at a time and looks for the finding at the nibble where the
// damage shows. Fields read low nibble first, so "E1000" is 0x1E = 30. A record is 7 nibbles plus
// 2 per name byte, and offsets count from the record base: B stands at 1, A at 10, EJ at 19 and JB
// at 30.
TEST(VerifyTable, ReportsEachSingleFieldDamageWhereItIs)
{
    // B, A, EJ, JB: EJ and JB share bucket 0, A is in bucket 13.
    const std::string good = testing_support::TableFrom({"=B EQU #2", "=A EQU #1", "=EJ EQU #3", "=JB EQU #4"});
    const std::string nibbles = ObjectNibbles(good);
    const std::size_t n = 4, index = layout::IndexAt(n), base = layout::RecordBaseAt(n);
    // A slot holds the distance from itself to its bucket's list, so the list's place is the
    // slot's own plus the value read there.
    auto listOf = [&](int b) { return layout::SlotAt(b) + layout::FieldValue(nibbles, layout::SlotAt(b), 4); };
    const std::size_t bucket0 = listOf(0);  // JB then EJ
    const std::size_t bucket13 = listOf(13);  // A
    // Pins the layout that the damages below are written for: if the writer ordered its lists
    // otherwise, the test would stop here instead of damaging some other field.
    ASSERT_EQ(nibbles.substr(bucket0, 15), "E100031000" "00000");
    ASSERT_EQ(nibbles.substr(bucket13, 10), "A0000" "00000");
    ASSERT_EQ(nibbles.substr(index, 20), "A0000" "10000" "31000" "E1000");  // A, B, EJ, JB

    // Works on a copy and overwrites digit for digit, so nothing behind the field moves and the
    // damage stays in that one place.
    auto put = [](std::string text, std::size_t at, std::string_view digits) {
        return text.replace(at, digits.size(), digits);
    };
    auto file = [&](const std::string& object) { return FromNibbles(good.substr(0, 8), object); };
    struct Case {
        const char* damage;
        std::string bytes;
        std::size_t where;
        const char* says;
    };
    // Some damages traced: 2 more nibbles in the size field ask for one byte more than the file
    // has. "B0000" is 11, one nibble into A's record at 10. "34" turns A's name byte into 0x43,
    // whose hash no longer fits bucket 13. Writing "10000" over A's offset lists B twice, which is
    // reported at B's record, base + 1. "30" gives JB a name length of 3, one byte past the end.
    const Case cases[] = {
        {"header of another device", "HPHP49-S" + good.substr(8), 0, "en-tête"},
        {"header letter not a capital", "HPHP48-s" + good.substr(8), 0, "en-tête"},
        {"shorter than a header", "HPHP4", 0, "en-tête"},
        {"larger than any table", good + std::string(70000, '\0'), 0, "plus grande table"},
        {"prolog", file(put(nibbles, 0, "EEB21")), 0, "prologue"},
        {"marker", file(put(nibbles, 10, "3")), 10, "marqueur"},
        {"size field one more", file(put(nibbles, 5, layout::NibbleField(layout::FieldValue(nibbles, 5, 5) + 2, 5))), 5, "taille"},
        {"file one byte short", good.substr(0, good.size() - 1), 5, "taille"},
        {"file one byte long", good + '\0', 5, "taille"},
        {"count one more", file(put(nibbles, 11, "50000")), 11, "entrées"},
        {"count far too large", file(put(nibbles, 11, "FFFFF")), 11, "entrées"},
        {"slot of bucket 5", file(put(nibbles, layout::SlotAt(5), "6010")), layout::SlotAt(5), "case du seau 5"},
        {"last terminator", file(put(nibbles, index - 5, "10000")), index, "terminateur"},
        {"offset into a record", file(put(nibbles, bucket13, "B0000")), bucket13, "début d'un enregistrement"},
        {"index offset past the records", file(put(nibbles, index, "FFFFF")), index, "début d'un enregistrement"},
        {"name of another bucket", file(put(nibbles, base + 10 + 7, "34")), bucket13, "empreinte"},
        {"bucket order", file(put(nibbles, bucket0, "31000E1000")), bucket0 + 5, "ordre du seau 0"},
        {"value order", file(put(nibbles, index, "10000A0000")), index + 5, "suit la valeur"},
        {"record listed twice in the index", file(put(nibbles, index, "10000")), base + 1, "2 fois dans l'index"},
        {"record listed twice in the buckets", file(put(nibbles, bucket13, "10000")), base + 1, "2 fois dans les seaux"},
        {"record base", file(put(nibbles, base, "1")), base, "base des enregistrements"},
        {"last record's length", file(put(nibbles, base + 30 + 5, "30")), base + 30, "dépasse la fin"},
    };
    EXPECT_EQ(Describe(VerifyTable(good)), "");
    EXPECT_EQ(Describe(VerifyTable("HPHP48-X" + good.substr(8))), "") << "a calculator's own ROM letter";
    for (const Case& c : cases) {
        const std::vector<Finding> findings = VerifyTable(c.bytes);
        bool reported = false;
        // Place and wording must match in the same finding. Others may come along, since one wrong
        // field can break several rules.
        for (const Finding& f : findings)
            reported |= f.where == c.where && f.message.find(c.says) != std::string::npos;
        EXPECT_TRUE(reported) << c.damage << ", expected at " << c.where << " \"" << c.says << "\", got:\n"
                              << Describe(findings);
    }
}

// Compares the verifier's search for repeated names with a plain walk over the nibbles done here.
// A record's length is odd, 7 nibbles plus 2 per name byte, which is why neighbouring records
// start at nibbles of different parity.
TEST(VerifyTable, FindsANameGivenTwiceByAllItsBytesWhereverItStands)
{
    // Records alternate between names at an even and an odd nibble, and
    // the last ones stand in the file's last bytes; a cut file ends in the
    // middle of its last record, which then is no record at all.
    const std::string longName(40, 'Q'), sixteen(16, 'K');
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::size_t cut;  // bytes taken off the file's end
        bool again;
    };
    // With 3 bytes off, the last longName loses its end and no longer counts as a repetition.
    // Where F comes last, its 9 nibbles take the loss instead: what is left is shorter than the 7
    // nibbles of value and length, so the walk stops there and both long names still stand.
    const Case cases[] = {
        {"one byte, next to each other", {"A", "A"}, 0, true},
        {"a record apart", {"AB", "C", "AB"}, 0, true},
        {"sixteen bytes", {"X", sixteen, "Y", sixteen}, 0, true},
        {"seventeen bytes, the last one apart", {sixteen + "B", sixteen + "C"}, 0, false},
        {"seventeen bytes, the first one apart", {"B" + sixteen, "C" + sixteen}, 0, false},
        {"the ninth byte apart", {"ABCDEFGHI", "ABCDEFGHJ"}, 0, false},
        {"a prefix of the other", {longName, longName + "Q"}, 0, false},
        {"long, the last record", {"E", longName, "F", longName}, 0, true},
        {"long, the last record cut", {"E", longName, "F", longName}, 3, false},
        {"long, cut after the last record", {"E", longName, longName, "F"}, 3, true},
        {"after an empty name", {"", "G", "", "G"}, 0, true},
    };
    for (const Case& c : cases) {
        platform::TStringList lines;
        for (const std::string& name : c.names)
            lines.Append(DefLine(name, 1));
        std::string bytes = ComposeTable(lines).bytes;
        bytes.resize(bytes.size() - c.cut);
        // The records as a nibble at a time reads them, the first name given twice.
        const std::string nibbles = ObjectNibbles(bytes);
        // The size field counts from its own place at nibble 5, hence the + 5. Taking the smaller
        // of that and the nibbles present keeps the walk out of the padding nibble of an odd-sized
        // object and inside a cut file.
        const std::size_t end = std::min<std::size_t>(nibbles.size(), layout::FieldValue(nibbles, 5, 5) + 5);
        std::map<std::string, std::size_t> firstAt;
        std::string expected;
        // The first record starts one nibble after the base. The condition asks for room for a
        // record without a name, so the length field is there before the body reads it.
        for (std::size_t at = layout::RecordBaseAt(c.names.size()) + 1; at + layout::RecordLength(0) <= end;) {
            const std::size_t length = layout::FieldValue(nibbles, at + 5, 2);
            if (at + layout::RecordLength(length) > end)
                break;
            std::string name;
            // RecordLength(k) is also where name byte k stands: 7 nibbles of value and length,
            // then 2 for each byte before it.
            for (std::size_t k = 0; k < length; ++k)
                name += static_cast<char>(layout::FieldValue(nibbles, at + layout::RecordLength(k), 2));
            // emplace leaves an existing entry alone, so firstAt keeps the first record of a name.
            // Only the first repetition is expected, even if more follow.
            if (!name.empty() && !firstAt.emplace(name, at).second && expected.empty())
                expected = "nibble " + std::to_string(at) + ": le nom " + name +
                           " est déjà celui de l'enregistrement du quartet " + std::to_string(firstAt[name]);
            at += layout::RecordLength(length);
        }
        // Checks the walk itself against the case before the verifier is compared with it;
        // otherwise both could miss a repetition and agree.
        EXPECT_EQ(!expected.empty(), c.again) << c.what;
        std::string got;
        for (const Finding& f : VerifyTable(bytes))
            if (f.message.find(" est déjà celui de l'enregistrement du quartet ") != std::string::npos)
                got += "nibble " + std::to_string(f.where) + ": " + f.message;
        EXPECT_EQ(got, expected) << c.what;
    }
}

// Each finding with its line and what it means for convert: R refused,
// M misread (convert warns), S style only.
std::string Checked(std::string_view text, std::size_t pieceSize = 7)
{
    std::string got;
    TextCheck check([&](Finding&& f) {
        // The letter is picked by the numeric value of the finding's kind, so this string must
        // follow the order of FindingKind's values.
        const char* kinds = "RMSD";
        got += std::to_string(f.where) + " " + kinds[static_cast<int>(f.kind)] + ": " + f.message + "\n";
    });
    // An empty text never enters this loop, so whatever is reported for it has to come from
    // Finish.
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
        check.Feed(text.substr(at, pieceSize));
    check.Finish();
    return got;
}

TEST(TextCheck, ReportsWhatConvertWouldRefuseOrReadOtherwiseWithItsKind)
{
    // One byte more than the longest name allowed.
    const std::string longName(256, 'N');
    const std::string text = "* comment\n"
                             "=DUP\tEQU #2C5 *\n"        // 2: sound
                             "=BIG\tEQU #123456 *\n"     // 3
                             "=" + longName + "\tEQU #1\n"  // 4
                             "=G\tEQU #12G4 *\n"         // 5
                             "=W\tEQU #000000001 *\n"    // 6
                             "=NOKEY\t#1\n"              // 7
                             "=SPACE EQU #1\n"           // 8: sound, a space after the name reads as meant
                             " \t=IND\tEQU #1 *\r\n"       // 9: dropped
                             "=DUP\tEQU #3 *\r"          // 10
                             "=" + std::string(5000, 'C') + "\n"  // 11
                             "=\tEQU #5 *\n"             // 12
                             "=\tEQU #6 *\n";            // 13: empty again, and no more
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, text.size()})
        EXPECT_EQ(Checked(text, pieceSize),
                  "3 R: la valeur #123456 dépasse #FFFFF\n"
                  "4 R: le nom dépasse 255 caractères (256)\n"
                  "5 M: la valeur « 12G4 » n'est pas toute en chiffres hexadécimaux : elle est lue #00012\n"
                  "6 M: la valeur a 9 chiffres : seuls les 8 derniers comptent, elle est lue #00001\n"
                  "7 M: pas de « EQU # » : la valeur lue est 0\n"
                  "9 M: la ligne commence par des blancs avant « = » : elle n'est pas lue comme une définition\n"
                  "10 M: le nom DUP est déjà défini ligne 2\n"
                  "11 M: ligne coupée à 4096 caractères, sa fin est perdue\n"
                  "11 R: le nom dépasse 255 caractères (4095)\n"
                  "11 M: pas de « EQU # » : la valeur lue est 0\n"
                  "12 M: le nom est vide\n"
                  "13 M: le nom est vide\n")
            << pieceSize;
}

TEST(TextCheck, ReportsAFileThatIsNoTextOrHoldsNoDefinition)
{
    std::mt19937 rng(5);
    std::string randomBytes(300, '\0');
    for (char& c : randomBytes)
        c = static_cast<char>(rng() % 255 + 1);  // no NUL: judged by its bytes alone
    const std::string notText = "0 M: ni une table ni un texte de définitions : ";
    const std::string none = "0 M: aucune ligne de définition : aucune ligne ne commence par « = »\n";
    // The s suffix keeps the NULs inside a literal, where a plain one would end at the first.
    // Findings at 0 are about the whole text: the one on missing definitions comes after those of
    // single lines, while a text judged to be no text gives that one finding alone.
    const struct {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"empty", "", none},
        {"comments only", "* a\n\nINDENTED\tEQU #1\n", none},
        {"an indented definition, dropped", "* a\n\n  =INDENTED\tEQU #1\n",
         "3 M: la ligne commence par des blancs avant « = » : elle n'est pas lue comme une définition\n" + none},
        {"a cut table header", "HPHP4", none},
        {"random bytes", randomBytes, notText + "trop de ses premiers octets ne sont pas du texte\n"},
        {"a NUL before the end", "=A\tEQU #1 *\n\0=B\tEQU #2 *\n"s, notText + "un octet nul précède la fin du fichier\n"},
        {"the lines before the NUL are checked", "=A\tEQU #1 *\n=B EQU #2\0\x01"s,
         notText + "un octet nul précède la fin du fichier\n"},
        {"line findings of no text are dropped", "=A EQU #1\n" + randomBytes,
         notText + "trop de ses premiers octets ne sont pas du texte\n"},
        {"NULs at the end pad a text", "=A\tEQU #1 *\n\0\0\0"s, ""},
        {"UTF-8 and Latin-1 names are text", "=\xC3\x89T\xC3\x89\tEQU #1 * \xD0\x9F\xD1\x80\xD0\xB8\n=\xE9\tEQU #2 *\n", ""},
        {"long text judged on its start", std::string(5000, '*') + "\n=A EQU #1\n" + std::string(5000, '\x01'), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Checked(c.text), c.expected) << c.what;
    // As a user's "check *.hp" meets them: any 300 random bytes.
    for (int seed = 0; seed < 200; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        std::string bytes(300, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        // Only the opening words are compared, since the reason after them depends on the bytes
        // drawn: a NUL with more behind it, or too many bytes that are not text.
        EXPECT_EQ(Checked(bytes).rfind(notText, 0), 0u) << seed;
    }
}

TEST(TextChecker, GivesTheSizeOfATableTooLargeAndKeepsNoNamesPastIt)
{
    std::vector<Finding> findings;
    TextChecker checker([&](Finding&& f) { findings.push_back(std::move(f)); });
    // The names N1 to N10000 are distinct and their values fit, so the table's size is the only
    // thing left to report.
    for (std::size_t line = 1; line <= 10000; ++line)
        checker.Check("=N" + std::to_string(line) + "\tEQU #1 *", LinePlace{line, false});
    EXPECT_TRUE(findings.empty()) << "handed on at the end only";
    checker.Finish();
    ASSERT_EQ(findings.size(), 1u);
    // Each entry of a name of L bytes adds 17 + 2L nibbles.
    EXPECT_EQ(findings[0].message, "la table dépasserait 131071 quartets (" +
                                       std::to_string(593 + 17 * 10000 + 2 * (9 * 2 + 90 * 3 + 900 * 4 + 9000 * 5 + 6)) + ")");
    EXPECT_EQ(findings[0].kind, FindingKind::Refused);
    EXPECT_LT(findings[0].where, 10000u);
}

TEST(TableLookup, ByNameReadsOnlyTheRecordsOfItsBucket)
{
    platform::TStringList lines;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "N";
        name += std::to_string(i);
        lines.Append(DefLine(name, static_cast<std::uint32_t>(i % 1000)));
    }
    lines.Append("=N7\tEQU #FFFFF *");  // a second N7
    const std::string bytes = ComposeTable(lines).bytes;
    // Counts the lines whose names fall in N7's bucket, both N7s included, to know exactly how
    // many records the lookup should read.
    const int inBucket = [&] {
        int count = 0;
        for (int i = 0; i < lines.Count(); ++i)
            count += layout::BucketOf(DefName(lines.Strings(i))) == layout::BucketOf("N7");
        return count;
    }();
    const TableBytes lookupTable(bytes);
    TableLookup lookup(lookupTable);
    const std::vector<TableEntry> found = lookup.ByName("N7");
    ASSERT_EQ(found.size(), 2u);
    // The sum checks both values without fixing the order in which they are found.
    EXPECT_EQ(found[0].value + found[1].value, 7u + 0xFFFFF);
    EXPECT_EQ(lookup.RecordsRead(), static_cast<std::size_t>(inBucket));
    // Keeps the comparison above meaningful: if the bucket held most of the 3001 records, reading
    // only that bucket would prove little.
    EXPECT_LT(inBucket, 100);

    // Three entries of each value below 1000: a binary search, then the three.
    const TableBytes byValueTable(bytes);
    // A fresh lookup, so that the reads counted below are those of ByValue alone.
    TableLookup byValue(byValueTable);
    EXPECT_EQ(byValue.ByValue(500).size(), 3u);
    // 3001 entries need at most 12 halvings, as 2^12 is 4096. The other 4 leave room for the three
    // matches and one record past them.
    EXPECT_LE(byValue.RecordsRead(), 12u + 4u);
    // 1000 lies between the stored values 999 and #FFFFF, so the search ends on an entry of
    // another value and must not return it.
    EXPECT_TRUE(byValue.ByValue(1000).empty());
    EXPECT_TRUE(byValue.ByName("absent").empty());
}

TEST(TableLookup, RefusesWhatLeavesTheObject)
{
    const std::string good = testing_support::TableFrom({"=A EQU #1"});
    std::string nibbles = ObjectNibbles(good);
    nibbles.replace(layout::SlotAt(13), 4, "FFFF");  // bucket 13's list starts far past the end
    const std::string bad = FromNibbles(good.substr(0, 8), nibbles);
    const TableBytes lookupTable(bad);
    TableLookup lookup(lookupTable);
    // The constructor accepts this table; the throw is expected only once ByName follows the slot
    // of bucket 13.
    EXPECT_THROW(lookup.ByName("A"), ETableError);
    const TableBytes tooShort("short");
    // Five bytes cannot hold the 8-byte header, so here the constructor itself must throw. The
    // braces matter: with parentheses the statement would declare a variable named tooShort.
    EXPECT_THROW(TableLookup{tooShort}, ETableError);
}

TEST(DefinitionFilter, GivesEachKeptLineItsNumberInTheTextWhateverThePieces)
{
    const std::string text = std::string(kByteOrderMark) + "=A EQU #1\r\n* c\r\r\n\n=B\r=C\n" +
                             std::string(5000, '=') + "\r\n=D";
    const std::vector<std::pair<std::string, LinePlace>> expected = {
        {"=A EQU #1", {1, false}}, {"=B", {5, false}}, {"=C", {6, false}},
        {std::string(4096, '='), {7, true}}, {"=D", {8, false}}};
    // Pieces of 1 and 2 bytes split the three-byte mark, and 3 ends right after it. Pieces of 1
    // also part each CR from its LF. The first piece of 12 ends just before the first CR, after 3
    // bytes of mark and 9 of line.
    for (std::size_t split : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{10}, std::size_t{11},
                              std::size_t{12}, std::size_t{100}, text.size()}) {
        std::vector<std::pair<std::string, LinePlace>> got;
        DefinitionFilter filter([&](std::string&& line, LinePlace place) { got.emplace_back(line, place); }, true);
        for (std::size_t at = 0; at < text.size(); at += split)
            filter.Feed(std::string_view(text).substr(at, split));
        // "=D" has no line break, so it is handed out only when Finish ends the text.
        filter.Finish();
        // Stops the test on a wrong count, because the loop below indexes expected by the
        // positions of got.
        ASSERT_EQ(got.size(), expected.size()) << split;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, expected[i].first) << split << " " << i;
            EXPECT_EQ(got[i].second.number, expected[i].second.number) << split << " " << i;
            EXPECT_EQ(got[i].second.cut, expected[i].second.cut) << split << " " << i;
        }
    }
}

TEST(DefinitionFilter, SkipsAByteOrderMarkOnlyAtTheVeryStart)
{
    struct Case { std::string text; std::vector<std::string> kept; };
    // A mark that is incomplete, repeated or further down stays part of its line, which then does
    // not begin with "=" and is dropped. The last case is shorter than a mark and must still be
    // kept as a line.
    const Case cases[] = {
        {std::string(kByteOrderMark) + "=A EQU #1\n", {"=A EQU #1"}},
        {"\xEF\xBB=A\n", {}},
        {"\xEF\xBB", {}},
        {"=A\n" + std::string(kByteOrderMark) + "=B\n", {"=A"}},
        {std::string(kByteOrderMark) + std::string(kByteOrderMark) + "=B\n", {}},
        {"=", {"="}},
    };
    for (const Case& c : cases) {
        platform::TStringList kept;
        KeepDefinitionLines(c.text, kept);
        EXPECT_EQ(testing_support::ToVector(kept), c.kept) << c.text;
    }
}

TEST(DefinitionFilter, TheWindowsReadingSkipsTheMarkToo)
{
    testing_support::ScratchFolder folder;
    testing_support::WriteFile(folder.Path("bom.txt"), std::string(kByteOrderMark) + "=A EQU #1\r\n* c\r\n=B EQU #2\r\n");
    EXPECT_EQ(testing_support::ToVector(ReadDefinitionFile(folder.Path("bom.txt"))),
              (std::vector<std::string>{"=A EQU #1", "=B EQU #2"}));
}

#ifndef _WIN32
// korvane-cli check on texts of millions of faulty or distinct lines, its
// peak memory measured as a child's: findings go out as they are found.
TEST(CheckCommand, MillionsOfFindingsCostNoMemoryOfTheirNumber)
{
    if (testing_support::kAddressSanitizer)
        GTEST_SKIP() << "peak memory is AddressSanitizer's own";
    testing_support::ScratchFolder folder;
    const std::string cli = KORVANE_CLI;
    const std::string bad = folder.Path("bad.txt"), distinct = folder.Path("distinct.txt");
    // The shell returns the status of its last command, which is the check itself in these three
    // cases, so the 1 expected below is the program's own. The third text has sound lines only;
    // what fails there is the size of the table.
    const struct {
        const char* what;
        std::string command;
    } cases[] = {
        {"a file of 3 million bad lines", "yes '=X EQU #1G' | head -n 3000000 > '" + bad + "'; '" + cli +
                                              "' check '" + bad + "' > /dev/null"},
        {"the same from a pipe", "yes '=X EQU #1G' | head -n 3000000 | '" + cli + "' check - > /dev/null"},
        {"3 million distinct names", "seq 3000000 | sed 's/^/=N/; s/$/\tEQU #1 */' > '" + distinct + "'; '" + cli +
                                         "' check '" + distinct + "' > /dev/null"},
    };
    for (const auto& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child either becomes the shell or leaves at once through _exit, which runs no
        // destructors or exit handlers. A plain return would go on with the parent's tests and
        // remove the folder that the parent still uses.
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", c.command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};  // of the shell and every program it waited for
        // wait4 gives the resource use of this one child, so neither the test program's own memory
        // nor that of an earlier case is counted.
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": status " << status;
        // ru_maxrss is the peak of the largest single process, not a sum. 64 * 1024 KiB shared
        // among 3 million lines is about 22 bytes each, too little to hold a message or a name
        // with its bookkeeping for every line.
        EXPECT_LT(usage.ru_maxrss, 64 * 1024) << c.what << ": peak in KiB";
    }
}
#endif
