#ifndef PARAINDENT_PLATFORM_NAMES_H_
#define PARAINDENT_PLATFORM_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How this platform cuts a file name into parts. Every rule about a name's
// parts walks them through NameParts.

/// True for a byte that separates the parts of a name: '/', and on Windows
/// '\' as well. (In UTF-8 names, neither byte is ever part of a character.)
inline bool IsNameSeparator(char c) {
#if defined(_WIN32)
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

/// The separator this platform writes when it joins names itself.
#if defined(_WIN32)
inline constexpr char PreferredSeparator = '\\';
#else
inline constexpr char PreferredSeparator = '/';
#endif

/// Whether two names that differ in the case of their letters name the same
/// file, as on Windows.
#if defined(_WIN32)
inline constexpr bool NamesIgnoreCase = true;
#else
inline constexpr bool NamesIgnoreCase = false;
#endif

/// The parts of a name between separators, in order, the empty ones too:
/// "a//b/" has the parts "a", "", "b" and "".
std::vector<std::string_view> NameParts(std::string_view name);

/// How many bytes of `path` come before its last separator; 0 when it has none.
std::size_t DirectoryPartSize(const std::string& path);

/// `folder`, a separator unless it ends with one, and `name`.
std::string JoinName(const std::string& folder, std::string_view name);

#endif  // PARAINDENT_PLATFORM_NAMES_H_
