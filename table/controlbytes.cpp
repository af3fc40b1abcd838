/*
 * Turns text of unknown encoding into something a terminal can show without obeying its control
 * characters. ShownName picks the path: well-formed UTF-8 goes through EscapeControlText, which
 * walks it a character at a time, while anything else is converted byte by byte from Latin-1. Both
 * paths rest on the same decoder and the same test for control bytes, and no state is kept between
 * calls.
 */
#include "controlbytes.h"

namespace korvane {

namespace {

bool IsControl(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

void AppendEscaped(std::string& shown, unsigned char byte)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
}

// The length of the well-formed UTF-8 character at the start of text, or 0:
// no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t CharacterLength(std::string_view text)
{
    // Reads the first byte unchecked, so text must not be empty.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    // ASCII gives 0 here too, so callers handle those bytes themselves. 0xC0 and 0xC1 could only
    // start overlong forms.
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF                                   ? 2
                                                                                                : 0;
    if (length == 0 || text.size() < length)
        return 0;
    // The second byte's range, narrower after these leads.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    // ED A0 would begin a surrogate and F4 90 a value above U+10FFFF.
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    return length;
}

}  // namespace

bool IsUtf8(std::string_view text)
{
    while (!text.empty()) {
        if (static_cast<unsigned char>(text[0]) < 0x80) {
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = CharacterLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string ShownName(std::string_view name)
{
    if (IsUtf8(name))
        return EscapeControlText(name);
    std::string shown;
    shown.reserve(name.size() * 2);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsControl(byte)) {
            AppendEscaped(shown, byte);
        } else if (byte < 0x80) {
            shown += c;
        } else {
            // Latin-1 codes equal their code points, so two bytes suffice: 0xC9 becomes C3 89.
            shown += static_cast<char>(0xC0 | (byte >> 6));
            shown += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return shown;
}

std::string EscapeControlText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = CharacterLength(text);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F; U+0085 is shown as \xC2\x85.
        const bool c1 = length == 2 && static_cast<unsigned char>(text[0]) == 0xC2
                        && static_cast<unsigned char>(text[1]) <= 0x9F;
        if (length > 0 && !c1) {
            shown += text.substr(0, length);
            text.remove_prefix(length);
            continue;
        }
        const std::size_t taken = c1 ? 2 : 1;
        for (std::size_t k = 0; k < taken; ++k) {
            const auto byte = static_cast<unsigned char>(text[k]);
            // 0xC2 is no control byte by itself, so c1 forces its escape. Plain ASCII also arrives
            // here, with length 0.
            if (c1 || IsControl(byte))
                AppendEscaped(shown, byte);
            else
                shown += text[k];
        }
        text.remove_prefix(taken);
    }
    return shown;
}

}  // namespace korvane
