#ifndef PARAINDENT_PLATFORM_UTF16_H_
#define PARAINDENT_PLATFORM_UTF16_H_

#include <string>
#include <string_view>

// Windows names files in UTF-16; inside the program a name is UTF-8, like
// every other string, and is converted only where it meets the system. A
// Windows name may hold a surrogate without its pair, which UTF-8 cannot: such
// a unit is carried as the three bytes UTF-8 would give it were it a
// character, so that every name the system gives comes back to it unchanged.

/// UTF-16 to UTF-8.
std::string Utf8FromUtf16(std::u16string_view text);

/// UTF-8 to UTF-16. A byte that begins no valid sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

#endif  // PARAINDENT_PLATFORM_UTF16_H_
