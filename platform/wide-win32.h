#ifndef PARAINDENT_PLATFORM_WIDE_WIN32_H_
#define PARAINDENT_PLATFORM_WIDE_WIN32_H_

#include <string>

#include <windows.h>

#include "platform/utf16.h"

// Where a UTF-8 string meets a wide Windows call: wchar_t is UTF-16 there.

inline std::wstring Wide(const std::string& utf8) {
  const std::u16string utf16 = Utf16FromUtf8(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

inline std::string Narrow(const wchar_t* wide) {
  return Utf8FromUtf16(reinterpret_cast<const char16_t*>(wide));
}

/// The system's text for an error code, in UTF-8 like every message (in the
/// ANSI code page a Japanese system's text would be Shift_JIS), without the
/// full stop (a Japanese one too, U+3002) and line end that end it: the
/// message line has its own.
inline std::string SystemMessage(DWORD code) {
  wchar_t text[512];
  DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              code, 0, text, 512, nullptr);
  while (size > 0 && (text[size - 1] == L'\r' || text[size - 1] == L'\n' ||
                      text[size - 1] == L' ' || text[size - 1] == L'.' ||
                      text[size - 1] == L'\u3002')) {
    --size;
  }
  if (size == 0) return "system error " + std::to_string(code);
  return Narrow(std::wstring(text, size).c_str());
}

#endif  // PARAINDENT_PLATFORM_WIDE_WIN32_H_
