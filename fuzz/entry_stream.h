// The round-trip target's input: a stream of definition lines, each made from
// a name and a value the target knows, so the read-back can be checked
// against them. The seed maker writes the same stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_stream {

// Control byte, low three bits: 0-4 an entry within the limits, 5 a value
// above #FFFFF, 6 a name longer than 255 bytes, 7 the previous line again
// (count+1 times, count < 64), which reaches the object-length limit cheaply. The high
// bits choose how the line is spelt.
enum Kind : std::uint8_t { kEntry = 0, kBigValue = 5, kLongName = 6, kRepeat = 7 };

struct Entry {
    std::string line;
    std::string name;
    std::uint32_t value = 0;
};

inline std::string Hex(std::uint32_t value, bool lower)
{
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), (lower ? kLower : kUpper)[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return digits;
}

// One of the spellings a definitions text may use for name and value.
inline std::string Spell(const std::string& name, std::uint32_t value, std::uint8_t style)
{
    const std::string zeros(style >> 6 & 3, '0');
    const std::string hex = zeros + Hex(value, style & 0x08);
    const char separator = style & 0x10 ? ' ' : '\t';
    const std::string comment = style & 0x20 ? " * stack: ob -> ob" : " *";
    if ((style & 0x18) == 0x18)  // value first, name last: neither has to lead
        return "EQU #" + hex + " =" + name;
    return "=" + name + separator + "EQU #" + hex + comment;
}

inline bool AllowedInName(unsigned char c)
{
    return c != '\t' && c != ' ' && c != '\r' && c != '\n';
}

inline std::vector<Entry> Decode(const std::uint8_t* data, std::size_t size)
{
    std::vector<Entry> entries;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    auto name = [&](std::size_t length) {
        std::string text;
        for (std::size_t k = 0; k < length && at < size; ++k)
            if (const std::uint8_t c = data[at++]; AllowedInName(c))
                text += static_cast<char>(c);
        return text;
    };
    while (at < size && entries.size() < 600) {
        const std::uint8_t control = next();
        const auto kind = static_cast<std::uint8_t>(control & 7);
        Entry entry;
        if (kind == kRepeat) {
            if (entries.empty())
                continue;
            const Entry last = entries.back();
            entries.insert(entries.end(), (next() & 63u) + 1u, last);
            continue;
        }
        if (kind == kBigValue) {
            std::uint32_t value = 0;
            for (int k = 0; k < 4; ++k)
                value = value << 8 | next();
            entry.value = value > 0xFFFFF ? value : value + 0x100000;
            entry.name = name(next());
        } else if (kind == kLongName) {
            entry.value = (next() << 8 | next()) & 0xFFFFF;
            const std::size_t length = 256 + next();
            const std::string stem = name(8);
            entry.name = std::string(length, 'N');
            entry.name.replace(0, stem.size(), stem);
        } else {
            const std::uint32_t value = next() << 16 | next() << 8 | next();
            entry.value = value & 0xFFFFF;
            entry.name = name(next());
        }
        entry.line = Spell(entry.name, entry.value, control);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The stream that Decode reads back as one entry within the limits.
inline std::string Encode(std::string_view name, std::uint32_t value)
{
    std::string bytes;
    bytes += static_cast<char>(kEntry);
    bytes += static_cast<char>(value >> 16 & 0xF);
    bytes += static_cast<char>(value >> 8 & 0xFF);
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(name.size() > 255 ? 255 : name.size());
    bytes += name.substr(0, 255);
    return bytes;
}

}  // namespace fuzz_stream
