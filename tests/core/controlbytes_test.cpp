#include "controlbytes.h"

#include <gtest/gtest.h>

using korvane::EscapeControlBytes;
using korvane::EscapeControlText;

TEST(ControlBytes, NamesShowEveryControlByteEscaped)
{
    struct Case { std::string bytes; std::string shown; };
    const Case cases[] = {
        {"DUP", "DUP"},
        {"a\tb", "a\tb"},                          // TAB is kept
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
        {"\x7F\x80\x9F\xA0\xE9", "\\x7F\\x80\\x9F\xA0\xE9"},  // DEL and C1 escaped, Latin-1 letters kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeControlBytes(c.bytes), c.shown) << c.bytes;
}

TEST(ControlBytes, TextKeepsWholeCharactersAndEscapesTheRest)
{
    struct Case { std::string text; std::string shown; };
    const Case cases[] = {
        {"d \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/t.hp", "d \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/t.hp"},  // é 日本
        {"Acc\xC3\xA8s refus\xC3\xA9", "Acc\xC3\xA8s refus\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\x1B[2Jb", "a\\x1B[2Jb"},
        {"\xC2\x9B" "1m", "\\xC2\\x9B" "1m"},        // U+009B, the one-character CSI
        {"\x9B" "1m", "\\x9B" "1m"},                 // a lone continuation byte that is a C1 control
        {"\xE9t\xE9", "\xE9t\xE9"},                  // Latin-1 bytes that start no character
        {"\xE6\x97", "\xE6\\x97"},                   // a character cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeControlText(c.text), c.shown) << c.text;
}
