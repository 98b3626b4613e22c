#pragma once

// Whether the tests were built with AddressSanitizer (SANITIZE=1), whose
// allocator and limits some tests must take into account.

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ORVANE_ADDRESS_SANITIZER
#define ORVANE_ADDRESS_SANITIZER 0
#endif

namespace TestSupport {

inline constexpr bool kAddressSanitizer = ORVANE_ADDRESS_SANITIZER != 0;

}  // namespace TestSupport
