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

/// Full paths shorter than this go to the file calls as they are: the most
/// CreateDirectoryW takes is MAX_PATH less room for an 8.3 file name (12).
constexpr std::size_t ShortPathLimit = MAX_PATH - 12;

/// A name as the wide file calls take it, whatever its length. A full path
/// of ShortPathLimit characters or more goes in the long-path form
/// (\\?\C:\... or \\?\UNC\server\share\...), which has no such limit but
/// skips all that Windows does to an ordinary name: trimming trailing dots
/// and spaces, resolving "." and "..", reading '/' as a separator, finding
/// device names. So the long form is made from the full path Windows itself
/// makes of the ordinary name, and leads where that name would if it were
/// short. A name whose full path is a device's (\\.\NUL) is left as it is.
inline std::wstring SystemPath(const std::string& utf8) {
  std::wstring name = Wide(utf8);
  DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;  // the call that takes the name says why
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return name;
  full.resize(size);
  if (full.size() < ShortPathLimit) return name;
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.size() >= 3 && full.compare(0, 2, L"\\\\") == 0 && full[2] != L'.' && full[2] != L'?')
    return L"\\\\?\\UNC" + full.substr(1);
  return name;
}

/// The order Explorer's name column and NTFS folders show: letters without
/// regard to case, ties broken by case.
inline bool NameComesBefore(const std::wstring& a, const std::wstring& b) {
  const int order = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                         static_cast<int>(b.size()), TRUE);
  return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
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
  while (size > 0 &&
         (text[size - 1] == L'\r' || text[size - 1] == L'\n' || text[size - 1] == L' ' ||
          text[size - 1] == L'.' || text[size - 1] == L'\u3002')) {
    --size;
  }
  if (size == 0) return "system error " + std::to_string(code);
  return Narrow(std::wstring(text, size).c_str());
}

#endif  // PARAINDENT_PLATFORM_WIDE_WIN32_H_
