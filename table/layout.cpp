#include "layout.h"

#include <array>
#include <cstring>

namespace korvane::layout {

namespace {

using detail::kHexDigits;

// The nibble step of the checksum: low nibble, then high nibble.
constexpr std::uint32_t NibbleStep(std::uint32_t crc, unsigned nibble)
{
    return ((crc >> 4) ^ (((crc ^ nibble) & 0xF) * 0x1081)) & 0xFFFF;
}

// The checksum is linear, so two nibble steps over a byte b amount to
// (crc >> 8) ^ kByteSteps[(crc ^ b) & 0xFF]: one lookup a byte.
constexpr auto kByteSteps = [] {
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t x = 0; x < 256; ++x)
        table[x] = static_cast<std::uint16_t>(NibbleStep(NibbleStep(x, 0), 0));
    return table;
}();

// Linearity again: k byte steps over bytes b1..bk of the crc xored with
// them amount to the xor of kSteps[k - j][bj], lookups that do not wait for
// each other; kSteps[0] is kByteSteps and kSteps[s] takes s more zero
// bytes. Four bytes a step (convert of the largest list: 0.30M
// instructions hashing two bytes a step, 0.22M so; callgrind).
constexpr auto kSteps = [] {
    std::array<std::array<std::uint16_t, 256>, 4> tables{};
    tables[0] = kByteSteps;
    for (std::size_t s = 1; s < tables.size(); ++s)
        for (std::uint32_t x = 0; x < 256; ++x)
            tables[s][x] = static_cast<std::uint16_t>((tables[s - 1][x] >> 8) ^ kByteSteps[tables[s - 1][x] & 0xFF]);
    return tables;
}();

}  // namespace

std::string NibbleField(std::uint32_t value, int width)
{
    std::string field(static_cast<std::size_t>(width), '0');
    PutField(field.data(), value, width);
    return field;
}

int HexLength(std::uint32_t value, int minDigits)
{
    int count = 1;
    while (count < 8 && value >> (4 * count) != 0)
        ++count;
    return count < minDigits ? minDigits : count;
}

void PutHex(char* text, std::uint32_t value, int minDigits)
{
    for (int k = HexLength(value, minDigits) - 1; k >= 0; --k, value >>= 4)
        text[k] = kHexDigits[value & 0xF];
}

void AppendHex(std::string& text, std::uint32_t value, int minDigits)
{
    const std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(HexLength(value, minDigits)));
    PutHex(text.data() + at, value, minDigits);
}

std::string HexValue(std::uint32_t value)
{
    std::string text = "#";
    AppendHex(text, value, kValueWidth);
    return text;
}

std::uint16_t NameHash(std::string_view name)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    std::uint32_t crc = 0;
    std::size_t k = 0;
    for (; k + 4 <= name.size(); k += 4) {
        const std::uint32_t low = crc ^ (bytes[k] | std::uint32_t{bytes[k + 1]} << 8);
        crc = kSteps[3][low & 0xFF] ^ kSteps[2][low >> 8] ^ kSteps[1][bytes[k + 2]] ^ kSteps[0][bytes[k + 3]];
    }
    if (k + 2 <= name.size()) {
        const std::uint32_t low = crc ^ (bytes[k] | std::uint32_t{bytes[k + 1]} << 8);
        crc = kSteps[1][low & 0xFF] ^ kSteps[0][low >> 8];
        k += 2;
    }
    if (k < name.size())
        crc = (crc >> 8) ^ kByteSteps[(crc ^ bytes[k]) & 0xFF];
    return static_cast<std::uint16_t>(crc);
}

std::string_view ExpandObject(std::string_view fileBytes, char* text)
{
    const std::string_view object = fileBytes.substr(kFileHeader.size());
    for (std::size_t k = 0; k < object.size(); ++k) {
        const auto byte = static_cast<unsigned char>(object[k]);
        text[2 * k] = kHexDigits[byte & 0xF];
        text[2 * k + 1] = kHexDigits[byte >> 4];
    }
    return std::string_view(text, 2 * object.size());
}

}  // namespace korvane::layout
