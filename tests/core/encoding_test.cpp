#include "layout.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::layout;

TEST(NibbleField, WritesLeastSignificantNibbleFirst)
{
    struct Case { std::uint32_t value; int width; const char* field; };
    for (const Case& c : {
             Case{0x2C5, 5, "5C200"},
             Case{3, 2, "30"},
             Case{0x100, 4, "0010"},
             Case{0x41, 2, "14"},
             Case{0xFFFFF, 5, "FFFFF"},
             Case{0x2BEE, 5, "EEB20"},
             Case{0, 5, "00000"},
         })
        EXPECT_EQ(NibbleField(c.value, c.width), c.field) << std::hex << c.value;
}

TEST(FieldValue, ReadsWhatNibbleFieldWrote)
{
    for (const std::uint32_t value : {0u, 1u, 0x2C5u, 0x24Cu, 0xABCDEu, 0xFFFFFu})
        EXPECT_EQ(FieldValue(NibbleField(value, 5), 0, 5), value);
    EXPECT_EQ(FieldValue("xx5C200", 2, 5), 0x2C5u);
}

TEST(FieldValue, CountsDigitsAboveNineFromTheirCode)
{
    // Only upper-case digits are ever written; anything else still reads as
    // code - 55 above "9" and code - 48 below, never as an error.
    EXPECT_EQ(FieldValue("a", 0, 1), 'a' - 55u);
    EXPECT_EQ(FieldValue("G0", 0, 2), 16u);
}

TEST(NameHash, IsCrc16Kermit)
{
    EXPECT_EQ(NameHash("123456789"), 0x2189);  // the checksum's standard check value
    EXPECT_EQ(NameHash(""), 0);
}

TEST(NameHash, IsTheBitwiseChecksumAtEveryLength)
{
    // Four bytes a step, then two, then one: each way a name can end.
    const std::string name = "\xFFK0rvane_\x80\x01#Z";
    for (std::size_t length = 0; length <= name.size(); ++length) {
        std::uint32_t crc = 0;
        for (std::size_t k = 0; k < length; ++k) {
            crc ^= static_cast<unsigned char>(name[k]);
            for (int bit = 0; bit < 8; ++bit)
                crc = crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1;
        }
        EXPECT_EQ(NameHash(std::string_view(name).substr(0, length)), crc) << length;
    }
}

TEST(NameHash, PicksBucketsFromItsLowSixBits)
{
    struct Case { const char* name; int bucket; };
    for (const Case& c : {Case{"A", 13}, Case{"EJ", 0}, Case{"JB", 0}, Case{"", 0}})
        EXPECT_EQ(NameHash(c.name) & 0x3F, c.bucket) << c.name;
}
