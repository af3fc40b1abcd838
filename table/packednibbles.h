// A table file's object read where its nibbles stand in the bytes, with
// no expansion: what the reader and the verifier share.
#pragma once

#include "layout.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {

// The nibbles of a table file's object, read where they stand in its bytes:
// a field is one unaligned 64-bit load, shifted and masked (load of the
// largest table: 1.19M instructions a nibble at a time, 0.68M so).
class PackedNibbles {
public:
    explicit PackedNibbles(std::string_view object)
        : bytes_(reinterpret_cast<const unsigned char*>(object.data())), size_(object.size())
    {
    }
    std::size_t Size() const { return 2 * size_; }
    // A field of at most 15 nibbles, least significant first.
    std::uint64_t Field(std::size_t at, int width) const
    {
        return (Word(at >> 1) >> (4 * (at & 1))) & ((std::uint64_t{1} << (4 * width)) - 1);
    }
    // Calls record(at) for the record that each of the n offsets of the
    // value index at nibble index leads to, in turn, base added to each:
    // two offsets a load, as two fill five bytes and so share one shift.
    template <class F>
    void ForEachIndexed(std::size_t index, std::size_t n, std::size_t base, F&& record) const
    {
        constexpr int kPairBits = 4 * layout::kOffsetWidth;
        constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kPairBits) - 1;
        const std::size_t from = index >> 1;
        const unsigned shift = 4 * (index & 1);
        std::size_t c = 0;
        for (; c + 2 <= n; c += 2) {
            const std::uint64_t pair = Word(from + c / 2 * layout::kOffsetWidth) >> shift;
            record(base + (pair & kOffsetMask));
            record(base + (pair >> kPairBits & kOffsetMask));
        }
        if (c < n)
            record(base + Field(index + layout::kOffsetWidth * c, layout::kOffsetWidth));
    }
    // length name bytes from nibble at into out, which has room for 15
    // bytes past them that the rest of the line overwrites.
    char* CopyName(std::size_t at, std::size_t length, char* out) const
    {
        const std::size_t from = at >> 1;
        const unsigned shift = 4 * (at & 1);
        // Each piece of the name is the bytes from its first, shifted down
        // a nibble at an odd one, or-ed with those from its second, shifted
        // up by the rest of a byte: at an even nibble they add nothing the
        // first lack, at an odd one they end the piece with the next
        // byte's low nibble. No branch on the nibble, which random names
        // would mispredict half the time.
#if defined(__SSE2__)
        // Sixteen bytes a piece where every x86-64 can, every load within the bytes.
        if (from + length + 16 <= size_) {
            const __m128i down = _mm_cvtsi32_si128(static_cast<int>(shift));
            const __m128i up = _mm_cvtsi32_si128(static_cast<int>(8 - shift));
            for (std::size_t k = 0; k < length; k += 16) {
                const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + from + k));
                const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + from + k + 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                                 _mm_or_si128(_mm_srl_epi64(first, down), _mm_sll_epi64(second, up)));
            }
            return out + length;
        }
#endif
        for (std::size_t k = 0; k < length; k += 8) {
            const std::uint64_t bytes = Word(from + k) >> shift | Word(from + k + 1) << (8 - shift);
            std::memcpy(out + k, &bytes, sizeof bytes);
        }
        return out + length;
    }

private:
    // The eight bytes from byte at as a little-endian word, zeros past the end.
    std::uint64_t Word(std::size_t at) const
    {
        if (std::endian::native == std::endian::little && at + sizeof(std::uint64_t) <= size_) [[likely]] {
            std::uint64_t word;
            std::memcpy(&word, bytes_ + at, sizeof word);
            return word;
        }
        return WordNearEnd(at);
    }
    [[gnu::cold, gnu::noinline]] std::uint64_t WordNearEnd(std::size_t at) const
    {
        std::uint64_t word = 0;
        for (std::size_t k = std::min(size_, at + sizeof word); k > at; --k)
            word = word << 8 | bytes_[k - 1];
        return word;
    }

    const unsigned char* bytes_;
    std::size_t size_;
};

}  // namespace korvane
