// The field-by-field view and a table's figures: the fields tile the object
// with the positions check reports, a damaged table lists what can be read
// before the reader's refusal, and the figures read from a file are those
// convert gives for it.
#include "commands.h"
#include "composer.h"
#include "fields.h"
#include "reader.h"
#include "support.h"
#include "tableerror.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace korvane;
using testing_support::Lines;
using testing_support::TableFrom;

namespace {

struct Listed {
    std::vector<TableField> fields;  // digits copied into owned
    std::vector<std::string> owned;
    bool refused = false;
};

Listed ListOf(const std::string& bytes)
{
    Listed listed;
    try {
        ListFields(korvane::TableBytes(bytes), [&](const TableField& f) {
            listed.owned.emplace_back(f.digits);
            listed.fields.push_back(f);
        });
    } catch (const ENotATable&) {
        listed.refused = true;
    }
    for (std::size_t i = 0; i < listed.fields.size(); ++i)
        listed.fields[i].digits = listed.owned[i];
    return listed;
}

// Where the fields stop tiling the object from nibble 0, or their end.
std::size_t TiledUpTo(const Listed& listed)
{
    std::size_t at = 0;
    for (const TableField& f : listed.fields) {
        if (f.offset != at || f.digits.empty())
            return std::string::npos;
        at += f.digits.size();
    }
    return at;
}

std::string Row(const TableField& f)
{
    return std::to_string(f.offset) + "\t" + std::string(f.digits) + "\t" + f.field + "\t" + f.meaning;
}

}  // namespace

TEST(ListFields, NamesEachFieldOfAOneEntryTableWithItsDigitsAndMeaning)
{
    const Listed listed = ListOf(TableFrom({"=A\tEQU #1 *"}));
    ASSERT_FALSE(listed.refused);
    EXPECT_EQ(TiledUpTo(listed), 612u);
    std::map<std::size_t, std::string> rows;
    for (const TableField& f : listed.fields)
        rows[f.offset] = Row(f);
    for (const char* expected : {
             "0\tEEB20\tprologue\t#02BEE",
             "5\tF5200\ttaille\t607",
             "10\t2\tmarqueur\t2",
             "11\t10000\tnombre\t1",
             "16\t0010\tcase 0\t256",
             "68\tD010\tcase 13\t269",
             "72\t3110\tcase 14\t275",
             "332\t00000\tfin du seau 12\t0",
             "337\t10000\tdécalage du seau 13\t1",
             "342\t00000\tfin du seau 13\t0",
             "592\t00000\tfin du seau 63\t0",
             "597\t10000\tindex 0\t1",
             "602\t0\tbase des enregistrements\t0",
             "603\t10000\tvaleur de l'enregistrement 0\t#00001",
             "608\t10\tlongueur du nom de l'enregistrement 0\t1",
             "610\t14\tnom de l'enregistrement 0\tA",
         }) {
        const std::size_t offset = std::stoul(expected);
        EXPECT_EQ(rows[offset], expected);
    }
}

TEST(ListFields, TilesEveryTableTheReaderTakesAndRefusesTheRest)
{
    std::mt19937 rng(3);
    const std::string sound = TableFrom({"=DUP\tEQU #3188 *", "=", "=SWAP\tEQU #3223 *", "=DUP\tEQU #1 *"});
    const std::size_t t = 593 + 17 * 4 + 2 * 10;
    ASSERT_EQ(TiledUpTo(ListOf(sound)), t);
    ASSERT_EQ(TiledUpTo(ListOf(TableFrom({}))), 593u);
    // Every byte of the object damaged in turn, and the file cut at each
    // length: listed up to T whenever the reader reads it, refused otherwise.
    std::vector<std::string> damaged;
    for (std::size_t k = 8; k < sound.size(); ++k) {
        std::string bytes = sound;
        bytes[k] = static_cast<char>(rng());
        damaged.push_back(bytes);
        damaged.push_back(sound.substr(0, k));
    }
    int refused = 0;
    for (const std::string& bytes : damaged) {
        platform::TStringList lines;
        bool readerRefuses = false;
        try {
            lines = LoadList(TableBytes(bytes));
        } catch (const ENotATable&) {
            readerRefuses = true;
        }
        const Listed listed = ListOf(bytes);
        ASSERT_EQ(listed.refused, readerRefuses) << testing_support::ObjectNibbles(bytes);
        refused += readerRefuses;
        if (!readerRefuses) {
            const std::size_t size = std::stoul(listed.fields[1].meaning) + 5;
            EXPECT_EQ(TiledUpTo(listed), size) << testing_support::ObjectNibbles(bytes);
        } else {
            // What was listed before the refusal lies within the data.
            for (const TableField& f : listed.fields)
                EXPECT_LE(f.offset + f.digits.size(), 2 * (bytes.size() - 8));
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(ListFields, ListsTheFixedFieldsOfATableCutShortBeforeRefusingIt)
{
    const Listed listed = ListOf(TableFrom({"=A\tEQU #1 *"}).substr(0, 8 + 20));
    EXPECT_TRUE(listed.refused);
    ASSERT_GE(listed.fields.size(), 4u + 6);
    EXPECT_EQ(listed.fields[3].field, "nombre");
    EXPECT_EQ(TiledUpTo(listed), 40u) << "the slots that the 40 nibbles hold whole";
    EXPECT_TRUE(ListOf("HPHP48").refused);
}

TEST(ReadFigures, GivesWhatConvertGivesForTheTableItWrote)
{
    const std::vector<platform::TStringList> tables{
        Lines({}), Lines({"=A\tEQU #1 *"}), Lines({"=DUP\tEQU #3188 *", "=SWAP\tEQU #3223 *", "=", "=DUP\tEQU #1"})};
    for (const platform::TStringList& lines : tables) {
        const ComposedTable table = ComposeTable(lines);
        EXPECT_EQ(FiguresText(ReadFigures(korvane::TableBytes(table.bytes))), FiguresText(FiguresOf(table))) << lines.Text();
    }
    const TableFigures one = ReadFigures(korvane::TableBytes(TableFrom({"=A\tEQU #1 *"})));
    std::string buckets;
    for (int b = 0; b < 64; ++b)
        buckets += b == 13 ? " 1" : " 0";
    EXPECT_EQ(FiguresText(one), "entrées : 1\nquartets : 612\noctets : 315\nseaux :" + buckets + "\n");
    EXPECT_THROW(ReadFigures(korvane::TableBytes("HPHP48-S")), ENotATable);
}

// dump --fields and the page print a field as one line of four columns,
// whatever bytes a name holds; escaped, no control byte reaches a terminal.
TEST(FieldLine, KeepsEachFieldOnOneLineOfFourColumns)
{
    const struct {
        std::string meaning;
        std::string raw, escaped;
    } cases[] = {
        {"DUP", "DUP", "DUP"},
        {"A\tB", "A\\x09B", "A\\x09B"},
        {"A\nB\rC", "A\\x0AB\\x0DC", "A\\x0AB\\x0DC"},
        {"X\x1B[2J", "X\x1B[2J", "X\\x1B[2J"},
        {"\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89"},
    };
    for (const auto& c : cases) {
        const TableField field{631, "4050", "record 0 name", c.meaning};
        EXPECT_EQ(FieldLine(field, false), "631\t4050\trecord 0 name\t" + c.raw + "\n") << c.meaning;
        EXPECT_EQ(FieldLine(field, true), "631\t4050\trecord 0 name\t" + c.escaped + "\n") << c.meaning;
    }
}
