#ifndef PARAINDENT_TEXTIO_WIDE_WIN32_H_
#define PARAINDENT_TEXTIO_WIDE_WIN32_H_

#include <string>

#include "textio/utf16.h"

// Where a UTF-8 string meets a wide Windows call: wchar_t is UTF-16 there.

inline std::wstring Wide(const std::string& utf8) {
  const std::u16string utf16 = Utf16FromUtf8(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

inline std::string Narrow(const wchar_t* wide) {
  return Utf8FromUtf16(reinterpret_cast<const char16_t*>(wide));
}

#endif  // PARAINDENT_TEXTIO_WIDE_WIN32_H_
