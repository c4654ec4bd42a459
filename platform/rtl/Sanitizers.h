#pragma once
// QOR_ADDRESS_SANITIZER: 1 in a build under AddressSanitizer, with either
// compiler (gcc and clang announce it differently), else 0.
#if defined(__SANITIZE_ADDRESS__)
#define QOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QOR_ADDRESS_SANITIZER
#define QOR_ADDRESS_SANITIZER 0
#endif
