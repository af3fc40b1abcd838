#include "controlbytes.h"

#include <gtest/gtest.h>

using korvane::EscapeControlText;

TEST(ControlBytes, NamesShowEveryControlByteEscaped)
{
    struct Case { std::string bytes; std::string shown; };
    const Case cases[] = {
        {"DUP", "DUP"},
        {"a\tb", "a\tb"},                          // TAB is kept
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
        {"\x7F\x80\x9F\xA0\xE9", "\\x7F\\x80\\x9F\xA0\xE9"},  // DEL and C1 escaped, Latin-1 letters kept
        // UTF-8 names whose bytes after the first lie in 0x80 to 0x9F: À Œ €
        {"\xC3\x80\xC5\x92\xE2\x82\xAC", "\xC3\x80\xC5\x92\xE2\x82\xAC"},
        {"\xC3\x80\x9B", "\xC3\x80\\x9B"},         // a character, then a lone C1 byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeControlText(c.bytes), c.shown) << c.bytes;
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
        // Forms that are no character, so their C1 bytes are escaped: an
        // overlong U+0000, a surrogate, a code point above U+10FFFF.
        {"\xE0\x80\x80", "\xE0\\x80\\x80"},
        {"\xED\xA0\x80", "\xED\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\xF4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeControlText(c.text), c.shown) << c.text;
}

// One way to show a name: as UTF-8 when it is UTF-8, else byte for byte as
// Latin-1, the window's code page of old; the controls escaped either way.
TEST(ControlBytes, ANameShowsAsUtf8OrElseAsLatin1)
{
    struct Case { std::string name; std::string shown; };
    const Case cases[] = {
        {"DUP", "DUP"},
        {"\xC3\x89" "CRIRE", "\xC3\x89" "CRIRE"},            // UTF-8 ÉCRIRE
        {"\xC9" "CRIRE", "\xC3\x89" "CRIRE"},                // Latin-1 ÉCRIRE, shown the same
        {"\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},         // not UTF-8 as a whole: every byte Latin-1
        {"\x1B\xE9", "\\x1B\xC3\xA9"},
        {"\x85\xE9", "\\x85\xC3\xA9"},                       // a C1 byte stays escaped
        {"\xC2\x85", "\\xC2\\x85"},                          // U+0085 in UTF-8 too
        {"\xFF", "\xC3\xBF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korvane::ShownName(c.name), c.shown) << c.name;
}
