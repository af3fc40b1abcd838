// Whether the tests run under AddressSanitizer, for both test programs.
#pragma once

// Peak memory means nothing under AddressSanitizer, whose shadow and
// quarantine hold hundreds of MiB of their own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
