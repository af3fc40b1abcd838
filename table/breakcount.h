// The definition filter's walks over a text with AVX2, where the processor
// has it (definitiontext.cpp chooses): the count of line breaks up to the
// next "=", in one pass, and the end of a kept line.
#pragma once

#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define KORVANE_COUNT_AVX2 1
#endif

namespace korvane::breakcount {

#ifdef KORVANE_COUNT_AVX2
// Whether this processor runs what follows; known before main, so that a
// look costs a load, as it does once a kept line.
extern const bool kAvailable;

// Adds to breaks the line breaks from p up to the next "=" or NUL, which it
// returns, or up to end (nullptr); CR LF, a lone CR and a lone LF are one
// break each. afterCr tells whether the byte before p was a CR, and is left
// telling whether the last byte counted was.
const char* CountToStop(const char* p, const char* end, std::size_t& breaks, bool& afterCr);

// The first CR, LF or NUL from p on, or end; at least 32 bytes from p.
const char* LineEnd(const char* p, const char* end);
#endif

}  // namespace korvane::breakcount
