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
// them, and whether it reads as written. After a TAB that ends the name,
// "EQU #" cannot have begun earlier (it holds a space and no TAB), so when
// it follows at once it is the first: the lines convert keeps are mostly
// so, and their name and keyword are found in one pass (convert of the
// largest list: 5.39M instructions, 4.83M so; callgrind).
struct LineReading {
    std::string_view name;
    ValueText value;
    bool asWritten;
};

LineReading ReadingOf(std::string_view line)
{
    if (!line.empty() && line[0] == '=') {
        const std::size_t end = NameEnd(line);
        if (end < line.size() && line[end] == '\t' && line.substr(end + 1, kValueKeyword.size()) == kValueKeyword) {
            ValueText value;
            value.keyword = end + 1;
            const char* const first = line.data() + end + 1 + kValueKeyword.size();
            const char* const stop = line.data() + line.size();
            const char* c = first;
            for (int digit; c < stop && (digit = HexDigitValue(*c)) >= 0; ++c)
                value.value = (value.value << 4) | static_cast<std::uint32_t>(digit);
            value.digits = static_cast<std::size_t>(c - first);
            // Asked here, where the keyword is known found, so that the
            // compiler drops that test.
            const std::string_view name = line.substr(1, end - 1);
            return {name, value, ReadsAsWritten(line, name.size(), value)};
        }
    }
    const std::string_view name = NameIn(line);
    // In a line that begins with "=", "EQU #" cannot start before the
    // name's last two characters: its space would have ended the name.
    const bool kept = !line.empty() && line[0] == '=';
    const ValueText value = ValueTextFrom(line, kept && name.size() > 2 ? name.size() - 2 : 0);
    return {name, value, ReadsAsWritten(line, name.size(), value)};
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

void KeptLines::Arena::Reserve(std::size_t capacity)
{
    if (capacity <= capacity_)
        return;
    // new[] of char leaves the pages untouched until they are written.
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_ > 0)
        std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

void KeptLines::Add(std::string_view line, std::size_t number, bool cut)
{
    if (lines_.capacity() == 0 && stopPastLargest_) {
        // As many as the largest object holds, reserved and not touched: a
        // doubling vector touched 45 fresh pages for the largest list's
        // lines, this 27 (perf, minor faults).
        lines_.reserve((kMaxObjectNibbles - ObjectLength(0, 0)) / EntryLength(0) + 1);
        arena_.Reserve(kMaxObjectNibbles / 2);
    }
    const LineReading reading = ReadingOf(line);
    const std::string_view name = reading.name;
    if (stopPastLargest_ && layout::ObjectLength(lines_.size() + 1, nameBytes_ + name.size()) > kMaxObjectNibbles)
        throw ETableError(limits::OnLine(number, limits::TableTooLong()));
    const std::uint32_t value = reading.value.value;
    if ((value > kMaxValue || name.size() > kMaxNameLength) && refusal_.empty())
        refusal_ = limits::OnLine(number, value > kMaxValue ? limits::ValueTooLarge(value)
                                                            : limits::NameTooLong(name.size()));
    std::uint32_t shortNumber = kNumberAside;
    if (number < kNumberAside)
        shortNumber = static_cast<std::uint32_t>(number);
    else
        numbersAside_.emplace_back(lines_.size(), number);
    std::uint8_t flags = cut ? kCut : 0;
    if (!reading.asWritten) {
        // Its warning quotes it: kept whole before its name, its length
        // between them.
        flags |= kMisread | kWhole;
        const auto length = static_cast<std::uint32_t>(line.size());
        arena_.Append(line.data(), line.size());
        arena_.Append(reinterpret_cast<const char*>(&length), sizeof length);
    }
    // A name over the limit is refused; its length is kept as far as it fits.
    const auto nameLength = static_cast<std::uint16_t>(name.size() > 0xFFFF ? 0xFFFF : name.size());
    const auto nameAt = static_cast<std::uint32_t>(arena_.Size());
    arena_.Append(name.data(), nameLength);
    nameBytes_ += name.size();
    lines_.push_back(KeptLine{PrefixOf(name), value, shortNumber, nameAt, nameLength,
                              static_cast<std::uint8_t>(BucketOf(name)), flags});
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
    std::memcpy(&length, arena_.Data() + lengthAt, sizeof length);
    return std::string(arena_.Data() + lengthAt - length, length);
}

}  // namespace korvane
