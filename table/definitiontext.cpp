#include "definitiontext.h"

#include "breakcount.h"
#include "definitionline.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {

namespace {

constexpr auto kBreaks = [] {
    std::array<bool, 256> breaks{};
    breaks['\n'] = breaks['\r'] = breaks['\0'] = true;
    return breaks;
}();

// Kept lines are walked eight bytes at a time: a word with no CR, LF or NUL
// is passed whole, and the last bytes go one lookup each. A NUL stops the
// walk too, for the scan that finds a text's end itself.
const char* LineEnd(const char* p, const char* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
#ifdef KORVANE_COUNT_AVX2
    if (end - p >= 32 && breakcount::kAvailable)
        return breakcount::LineEnd(p, end);
#endif
    const auto hasZeroByte = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
#if defined(__SSE2__)
    // Sixteen at a time where every x86-64 can (convert of the largest
    // list: 4.54M instructions, 4.27M so; callgrind).
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                           _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        if (const int found = _mm_movemask_epi8(stops))
            return p + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (hasZeroByte(word ^ ('\n' * kOnes)) || hasZeroByte(word ^ ('\r' * kOnes)) || hasZeroByte(word))
            break;
        p += 8;
    }
    while (p < end && !kBreaks[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

}  // namespace

// Counts the breaks from p to the next "=", which it returns (nullptr, all
// counted, when there is none); with AVX2, to the next "=" or NUL.
const char* DefinitionFilter::CountToEquals(const char* p, const char* end)
{
#ifdef KORVANE_COUNT_AVX2
    if (breakcount::kAvailable)
        return breakcount::CountToStop(p, end, breaks_, afterCr_);
#endif
    const void* found = std::memchr(p, '=', static_cast<std::size_t>(end - p));
    const char* q = found ? static_cast<const char*>(found) : end;
    Count(p, q);
    return found ? q : nullptr;
}

DefinitionFilter::DefinitionFilter(Sink sink, bool countLines) : sink_(std::move(sink)), countLines_(countLines) {}

DefinitionFilter::DefinitionFilter(KeptLines& kept) : kept_(&kept), countLines_(true) {}

bool DefinitionFilter::Feed(std::string_view piece)
{
    if (ended_)
        return false;
    // Where the scan counts lines with AVX2 it finds the NUL itself, in the
    // pass that finds each "=": a search of its own first went over every
    // byte again (convert of the 1M-line text: 31.3M instructions, 29.0M
    // so; callgrind). The first bytes, which the start and the mark take,
    // are looked at here.
    std::string_view text = piece;
    const std::size_t head = std::min(piece.size(), sizeof start_);
    if (!FindsNul() || TextBeforeNul(piece.substr(0, head)).size() < head)
        text = TextBeforeNul(piece);
    ended_ = text.size() < piece.size();
    const std::size_t starting = std::min(text.size(), sizeof start_ - startSize_);
    if (starting > 0)  // an empty view may have no data at all
        std::memcpy(start_ + startSize_, text.data(), starting);
    startSize_ += starting;

    std::string_view rest = text;
    if (!marked_) {
        // The mark may come split over pieces of a pipe.
        const std::size_t taken = std::min(rest.size(), kByteOrderMark.size() - mark_.size());
        mark_.append(rest.data(), taken);
        rest.remove_prefix(taken);
        if (mark_.size() < kByteOrderMark.size() && kByteOrderMark.substr(0, mark_.size()) == mark_ && !ended_)
            return true;
        marked_ = true;
        if (mark_ != kByteOrderMark)
            Scan(mark_);
    }
    Scan(rest);
    return !ended_;
}

void DefinitionFilter::Finish()
{
    if (!marked_) {
        marked_ = true;
        if (mark_ != kByteOrderMark)
            Scan(mark_);
    }
    if (open_) {
        open_ = false;
        Hand(line_, openCut_);
        line_.clear();
    }
}

// Inline, with the sink's string made apart: the call to Add no longer
// pays for the frame that making it needs (convert of the largest list:
// 3.97M instructions, 3.89M so; callgrind).
inline void DefinitionFilter::Hand(std::string_view line, bool cut)
{
    if (kept_)
        kept_->Add(line, openNumber_, cut);
    else
        HandToSink(line, cut);
}

void DefinitionFilter::HandToSink(std::string_view line, bool cut)
{
    sink_(std::string(line), LinePlace{openNumber_, cut});
}

// CR LF, a lone CR and a lone LF are one break each; a CR LF may be split
// between two spans, so the last byte counted is remembered.
void DefinitionFilter::Count(const char* from, const char* to)
{
    if (!countLines_ || from >= to)
        return;
    const auto* s = reinterpret_cast<const unsigned char*>(from);
    const auto size = static_cast<std::size_t>(to - from);
    std::size_t breaks = s[0] == '\r' || (s[0] == '\n' && !afterCr_);
    // Every break byte, less every LF after a CR, summed in lanes of 8-bit
    // counters that cannot overflow: this vectorises, and measured eight
    // times faster than a sum byte by byte (docs/performance.md).
    constexpr std::size_t kLanes = 32;
    constexpr std::size_t kRounds = 255;
    std::size_t i = 1;
    while (size - i >= kLanes) {
        const std::size_t rounds = std::min(kRounds, (size - i) / kLanes);
        unsigned char ends[kLanes] = {};
        unsigned char pairs[kLanes] = {};
        for (std::size_t r = 0; r < rounds; ++r, i += kLanes)
            for (std::size_t k = 0; k < kLanes; ++k) {
                ends[k] = static_cast<unsigned char>(ends[k] + ((s[i + k] == '\n') | (s[i + k] == '\r')));
                pairs[k] = static_cast<unsigned char>(pairs[k] + ((s[i + k] == '\n') & (s[i + k - 1] == '\r')));
            }
        for (std::size_t k = 0; k < kLanes; ++k)
            breaks += static_cast<std::size_t>(ends[k]) - pairs[k];
    }
    for (; i < size; ++i)
        breaks += s[i] == '\r' || (s[i] == '\n' && s[i - 1] != '\r');
    breaks_ += breaks;
    afterCr_ = s[size - 1] == '\r';
}

void DefinitionFilter::Take(const char* from, const char* to)
{
    const std::size_t room = kMaxLineLength - line_.size();
    const auto size = static_cast<std::size_t>(to - from);
    if (size > room)
        openCut_ = true;
    line_.append(from, std::min(size, room));
}

bool DefinitionFilter::FindsNul() const
{
#ifdef KORVANE_COUNT_AVX2
    return countLines_ && breakcount::kAvailable;
#else
    return false;
#endif
}

void DefinitionFilter::Scan(std::string_view piece)
{
    if (piece.empty())
        return;
    const char* const begin = piece.data();
    const char* end = begin + piece.size();
    // A NUL the scan meets ends the text there, as if the piece ended.
    if (*begin == '\0') {
        ended_ = true;
        return;
    }
    auto nulAt = [&](const char* q) {
        if (q < end && *q == '\0') {
            ended_ = true;
            end = q;
        }
    };
    const char* p = begin;
    const char* counted = begin;  // breaks before it are counted
    if (open_) {
        p = LineEnd(p, end);
        nulAt(p);
        Take(begin, p);
        counted = p;
        if (p == end) {
            blankLead_ = false;
            return;
        }
        open_ = false;
        Hand(line_, openCut_);
        line_.clear();
    }
    // Counting as it finds each "=", or finding alone where lines are not counted.
    auto next = [&]() -> const char* {
        if (!countLines_)
            return static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)));
        // A kept line mostly follows the last at once, after one break:
        // told apart here, it skips the counting call (convert of the
        // largest list: 4.83M instructions, 4.54M so; callgrind).
        if (end - counted >= 3 && counted[0] == '\r' && counted[1] == '\n' && counted[2] == '=') {
            ++breaks_;
            counted += 3;
            return counted - 1;
        }
        if (end - counted >= 2 && counted[0] == '\n' && counted[1] == '=') {
            breaks_ += !afterCr_;
            counted += 2;
            return counted - 1;
        }
        const char* q = CountToEquals(counted, end);
        if (q && *q == '\0') {
            nulAt(q);
            q = nullptr;
        }
        counted = q ? q + 1 : end;
        return q;
    };
    while (const char* q = next()) {
        const bool lineStart = q == begin ? atLineStart_ : (q[-1] == '\n' || q[-1] == '\r');
        if (!lineStart) {
            if (indented_ && Indented(q, begin))
                indented_(breaks_ + 1);
            afterCr_ = false;  // the "=" is counted too
            p = q + 1;
            continue;
        }
        openNumber_ = breaks_ + 1;
        p = LineEnd(q + 1, end);
        nulAt(p);
        counted = p;
        afterCr_ = false;
        if (p == end) {
            open_ = true;
            openCut_ = false;
            Take(q, p);
            blankLead_ = false;
            return;
        }
        const auto size = static_cast<std::size_t>(p - q);
        Hand(std::string_view(q, std::min(size, kMaxLineLength)), size > kMaxLineLength);
    }
    if (indented_) {
        const char* r = end;
        while (r > begin && (r[-1] == ' ' || r[-1] == '\t'))
            --r;
        blankLead_ = r < end && (r > begin ? r[-1] == '\n' || r[-1] == '\r' : atLineStart_ || blankLead_);
    }
    atLineStart_ = end[-1] == '\n' || end[-1] == '\r';
}

// Blanks alone between a line's start, maybe in an earlier piece, and equals.
bool DefinitionFilter::Indented(const char* equals, const char* begin) const
{
    const char* r = equals;
    while (r > begin && (r[-1] == ' ' || r[-1] == '\t'))
        --r;
    if (r > begin)
        return r < equals && (r[-1] == '\n' || r[-1] == '\r');
    return r < equals ? atLineStart_ || blankLead_ : blankLead_;
}

bool NulTail::Feed(std::string_view piece)
{
    const std::string_view looked = piece.substr(0, layout::kMaxTableFileSize - looked_);
    looked_ += looked.size();
    more_ = more_ || looked.find_first_not_of('\0') != std::string_view::npos;
    return !more_ && looked_ < layout::kMaxTableFileSize;
}

std::vector<std::string> KeepDefinitionLines(std::string_view text)
{
    std::vector<std::string> lines;
    DefinitionFilter filter([&](std::string&& line, LinePlace) { lines.push_back(std::move(line)); });
    filter.Feed(text);
    filter.Finish();
    return lines;
}

}  // namespace korvane
