#include "breakcount.h"

#ifdef KORVANE_COUNT_AVX2
#include <algorithm>
#include <cstdint>
#include <immintrin.h>
// glibc's header is C, whose _Bool GCC also takes in C++ and clang does not.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#define KORVANE_LOADER_CPU_FEATURES 1
#include <sys/platform/x86.h>
#endif

#define KORVANE_AVX2 __attribute__((target("avx2,popcnt")))

namespace korvane::breakcount {

namespace {

KORVANE_AVX2 inline __m256i Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }

KORVANE_AVX2 inline __m256i Equal(__m256i v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }

// The bytes of a text mostly come in runs of whole groups with no "=" and
// no NUL, whose breaks are summed in byte lanes (a lane gains at most one a
// block); a group that holds anything else goes block by block, by bit masks.
constexpr std::ptrdiff_t kGroup = 256;
constexpr int kBlocks = kGroup / 32;

// A text whose lines end with LF: its runs count LFs and stop at CR, "="
// and NUL. Each byte's average with 0 has its own low four bits for those
// three (0, 7, 15), so one shuffle names the one stop a byte may be and one
// comparison tells whether it is: three operations a block, where comparing
// with each took four (and three more for a CR).
struct LfRun {
    KORVANE_AVX2 static __m256i Counted(__m256i v, const char*) { return Equal(v, '\n'); }
    KORVANE_AVX2 static __m256i Stops(__m256i v, const char*)
    {
        const __m256i stops = _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, '\r', -1, -1, -1, -1, -1, -1, -1, '=', 0, -1,
                                               -1, -1, -1, -1, -1, '\r', -1, -1, -1, -1, -1, -1, -1, '=');
        return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(stops, _mm256_avg_epu8(v, _mm256_setzero_si256())), v);
    }
};

// A text whose lines end with CR LF: its runs count CRs, and stop at "=",
// NUL and where an LF and a CR before it do not pair. It reads the byte
// before each block. The byte's own low four bits tell NUL and "=" apart.
struct CrLfRun {
    KORVANE_AVX2 static __m256i Counted(__m256i v, const char*) { return Equal(v, '\r'); }
    KORVANE_AVX2 static __m256i Stops(__m256i v, const char* at)
    {
        const __m256i stops = _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '=', -1, -1, 0, -1, -1,
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '=', -1, -1);
        const __m256i unpaired = _mm256_xor_si256(Equal(v, '\n'), Equal(Load(at - 1), '\r'));
        return _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(stops, v), v), unpaired);
    }
};

// Counts the breaks of the runs of whole groups from p on; returns the
// first group that holds a stop, or the bytes short of a group. Apart from
// its caller, so that each kind of run has the registers to itself (convert
// of the 1M-line text: 16.2M instructions, 15.4M so; callgrind).
template <class Run>
KORVANE_AVX2 __attribute__((noinline)) const char* CountRuns(const char* p, const char* end, std::size_t& count)
{
    constexpr std::ptrdiff_t kLongest = 255 / kBlocks * kGroup;  // before a lane could pass 255
    const __m256i zero = _mm256_setzero_si256();
    while (end - p >= kGroup) {
        const char* const last = p + std::min(kLongest, (end - p) / kGroup * kGroup);
        __m256i sums = zero;
        for (; p < last; p += kGroup) {
            // Summed before the test, so that the compiler keeps no block's
            // comparison for after it (convert of the 1M-line text: 16.0M
            // instructions, 15.5M so; callgrind).
            const __m256i before = sums;
            __m256i stops = zero;
            for (int i = 0; i < kBlocks; ++i) {
                const __m256i v = Load(p + 32 * i);
                stops = _mm256_or_si256(stops, Run::Stops(v, p + 32 * i));
                sums = _mm256_sub_epi8(sums, Run::Counted(v, p + 32 * i));
            }
            if (_mm256_movemask_epi8(stops) != 0) {
                sums = before;
                break;
            }
        }
        const __m256i wide = _mm256_sad_epu8(sums, zero);
        const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
        count += static_cast<std::size_t>(_mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1));
        if (p < last)
            return p;
    }
    return p;
}

}  // namespace

#ifdef KORVANE_LOADER_CPU_FEATURES
// What glibc's loader already read of the processor: CPUID traps to the
// hypervisor on a virtual machine, and libgcc reading it again took 80 us
// of every start here (interleaved runs of a program that only asks).
const bool kAvailable = CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT);
#else
const bool kAvailable = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"));
#endif

// One pass that counts as it looks for the next "=" or NUL. Its share of
// convert of the 1M-line text, with blocks by bit masks between runs of 64
// bytes tested by comparisons: 19.9M instructions, 11.2M so; of the same
// text with CR LF breaks, 96.6M, 15.9M so (callgrind; docs/performance.md).
KORVANE_AVX2 const char* CountToStop(const char* p, const char* end, std::size_t& breaks, bool& afterCr)
{
    const char* const from = p;
    std::uint32_t carry = afterCr;  // the byte before p was a CR
    std::size_t count = 0;
    const char* masked = p;  // the blocks before it go by their masks
    // Whether the text's breaks are CR LF: the last ones the masks met were,
    // or, at first, the byte at p is a CR, as where a kept line ended (convert
    // of a 1M-line CR LF text: 21.5M instructions, 20.3M so; callgrind).
    bool crLf = p < end && *p == '\r';
    while (end - p >= 32) {
        // An LF run needs no CR before it; a CR LF run reads the byte before.
        if (p >= masked && (crLf ? p > from : !carry)) {
            p = crLf ? CountRuns<CrLfRun>(p, end, count) : CountRuns<LfRun>(p, end, count);
            carry = crLf && p[-1] == '\r';  // an LF run holds no CR
            masked = p + kGroup;  // a group that stopped the runs goes by its masks
            if (end - p < 32)
                break;
        }
        const __m256i v = Load(p);
        const auto e = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(Equal(v, '='), _mm256_cmpeq_epi8(v, _mm256_setzero_si256()))));
        auto c = static_cast<std::uint32_t>(_mm256_movemask_epi8(Equal(v, '\r')));
        auto l = static_cast<std::uint32_t>(_mm256_movemask_epi8(Equal(v, '\n')));
        if (e != 0) {
            const int k = __builtin_ctz(e);
            const std::uint32_t before = (e & (0u - e)) - 1;
            c &= before;
            l &= before;
            count += static_cast<std::size_t>(__builtin_popcount(c) + __builtin_popcount(l & ~((c << 1) | carry)));
            breaks += count;
            afterCr = k > 0 ? ((c >> (k - 1)) & 1) != 0 : carry != 0;
            return p + k;
        }
        count += static_cast<std::size_t>(__builtin_popcount(c) + __builtin_popcount(l & ~((c << 1) | carry)));
        if ((c | l) != 0)
            crLf = c != 0;
        carry = c >> 31;
        p += 32;
    }
    for (; p < end; ++p) {
        if (*p == '=' || *p == '\0')
            break;
        count += *p == '\r' || (*p == '\n' && !carry);
        carry = *p == '\r';
    }
    breaks += count;
    afterCr = carry != 0;
    return p < end ? p : nullptr;
}

// A kept line is mostly shorter than a block: one, where SSE2 took two of
// 16 bytes (convert of the largest list: 3.89M instructions, 3.83M so;
// callgrind). The bytes short of a block are looked at as the last 32,
// which overlap bytes that hold no break.
KORVANE_AVX2 const char* LineEnd(const char* p, const char* end)
{
    const __m256i ends = _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1, 0, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
    for (;; p += 32) {
        if (end - p < 32)
            p = end - 32;
        const __m256i v = Load(p);
        if (const auto found = static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(ends, v), v))))
            return p + __builtin_ctz(found);
        if (end - p == 32)
            return end;
    }
}

}  // namespace korvane::breakcount

#endif
