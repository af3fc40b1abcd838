#include "keptlines.h"

#include "definitionline.h"
#include "layout.h"
#include "order.h"
#include "tableerror.h"
#include "tablelimits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {

using namespace layout;

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of word that equals c, and no other below the
// first such byte: the first is found exactly.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char c)
{
    const std::uint64_t x = word ^ (c * kOnes);
    return (x - kOnes) & ~x & kHighs;
}

// Where the name of a line that begins with "=" ends: its first TAB or
// space, or its end. Eight bytes a step on little-endian machines, where
// the first byte found is the lowest.
std::size_t NameEnd(std::string_view line)
{
    std::size_t end = 1;
#if defined(__SSE2__)
    // Sixteen at a time where every x86-64 can (convert of the largest
    // list: 3.67M instructions, 3.56M so; callgrind).
    const __m128i tab = _mm_set1_epi8('\t'), space = _mm_set1_epi8(' ');
    for (; line.size() - end >= 16; end += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + end));
        if (const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, space))))
            return end + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; line.size() - end >= 8; end += 8) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + end, sizeof word);
            if (const std::uint64_t found = BytesEqual(word, '\t') | BytesEqual(word, ' '))
                return end + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (end < line.size() && line[end] != '\t' && line[end] != ' ')
        ++end;
    return end;
}

// A definition line's name and value as NameIn and ValueTextFrom find
// them. After a TAB that ends the name, "EQU #" cannot have begun earlier
// (it holds a space and no TAB), so when it follows at once it is the
// first: the lines convert keeps are mostly so, and their name and keyword
// are found in one pass (convert of the largest list: 5.39M instructions,
// 4.83M so; callgrind).
struct LineParts {
    std::string_view name;
    ValueText value;
};

LineParts PartsOf(std::string_view line)
{
    if (!line.empty() && line[0] == '=') {
        const std::size_t end = NameEnd(line);
        if (end < line.size() && line[end] == '\t' && line.substr(end + 1, kValueKeyword.size()) == kValueKeyword) {
            LineParts parts{line.substr(1, end - 1), {}};
            parts.value.keyword = end + 1;
            for (std::size_t i = end + 1 + kValueKeyword.size(); i < line.size(); ++i, ++parts.value.digits) {
                const int digit = HexDigitValue(line[i]);
                if (digit < 0)
                    break;
                parts.value.value = (parts.value.value << 4) | static_cast<std::uint32_t>(digit);
            }
            return parts;
        }
    }
    const std::string_view name = NameIn(line);
    // In a line that begins with "=", "EQU #" cannot start before the
    // name's last two characters: its space would have ended the name.
    const bool kept = !line.empty() && line[0] == '=';
    return {name, ValueTextFrom(line, kept && name.size() > 2 ? name.size() - 2 : 0)};
}

// BucketKeyOf's prefix: the name's first eight bytes as a little-endian
// number, shifted up when fewer.
std::uint64_t PrefixOf(std::string_view name)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (name.size() >= 8) {
            std::uint64_t prefix;
            std::memcpy(&prefix, name.data(), sizeof prefix);
            return prefix;
        }
    }
    return BucketKeyOf(name).prefix;
}

}  // namespace

void KeptLines::Add(std::string_view line, std::size_t number, bool cut)
{
    if (lines_.empty() && lines_.capacity() == 0 && stopPastLargest_) {
        // As many as the largest object holds, reserved and not touched: a
        // doubling vector touched 45 fresh pages for the largest list's
        // lines, this 27 (perf, minor faults).
        lines_.reserve((kMaxObjectNibbles - ObjectLength(0, 0)) / EntryLength(0) + 1);
        arena_.reserve(kMaxObjectNibbles / 2);
    }
    const LineParts parts = PartsOf(line);
    const std::string_view name = parts.name;
    if (stopPastLargest_ && layout::ObjectLength(lines_.size() + 1, nameBytes_ + name.size()) > kMaxObjectNibbles)
        throw ETableError(limits::OnLine(number, limits::TableTooLong()));
    const ValueText& value = parts.value;
    KeptLine k;
    if (number < kNumberAside) {
        k.number = static_cast<std::uint32_t>(number);
    } else {
        k.number = kNumberAside;
        numbersAside_.emplace_back(lines_.size(), number);
    }
    k.value = value.value;
    k.flags = static_cast<std::uint8_t>((cut ? kCut : 0) | (ReadsAsWritten(line, name.size(), value) ? 0 : kMisread));
    if (refusal_.empty() && (value.value > kMaxValue || name.size() > kMaxNameLength))
        refusal_ = limits::OnLine(number, value.value > kMaxValue ? limits::ValueTooLarge(value.value)
                                                                  : limits::NameTooLong(name.size()));
    // A name over the limit is refused; its length is kept as far as it fits.
    k.nameLength = static_cast<std::uint16_t>(name.size() > 0xFFFF ? 0xFFFF : name.size());
    k.prefix = PrefixOf(name);
    k.bucket = static_cast<std::uint8_t>(BucketOf(name));
    if (k.flags & kMisread) {
        // Its warning quotes it: kept whole before its name, its length
        // between them.
        k.flags |= kWhole;
        const auto length = static_cast<std::uint32_t>(line.size());
        arena_.append(line);
        arena_.append(reinterpret_cast<const char*>(&length), sizeof length);
    }
    k.nameAt = static_cast<std::uint32_t>(arena_.size());
    arena_.append(name.substr(0, k.nameLength));
    nameBytes_ += name.size();
    lines_.push_back(k);
}

std::size_t KeptLines::NumberAside(std::size_t i) const
{
    const auto found = std::lower_bound(numbersAside_.begin(), numbersAside_.end(), i,
                                        [](const std::pair<std::size_t, std::size_t>& aside, std::size_t line) {
                                            return aside.first < line;
                                        });
    return found->second;
}

std::string KeptLines::Line(std::size_t i) const
{
    const KeptLine& k = lines_[i];
    if (!(k.flags & kWhole))
        return '=' + std::string(Name(i));
    std::uint32_t length;
    const std::size_t lengthAt = k.nameAt - sizeof length;
    std::memcpy(&length, arena_.data() + lengthAt, sizeof length);
    return std::string(arena_.data() + lengthAt - length, length);
}

}  // namespace korvane
