#ifndef PARAINDENT_TESTS_ICONV_CONVERTER_H_
#define PARAINDENT_TESTS_ICONV_CONVERTER_H_

// For POSIX tests only: the system's own converters, as a second opinion on
// the program's tables (glibc's CP932 and EUC-JP-MS; Debian's libc6 has them).

#include <iconv.h>

#include <optional>
#include <string>

/// iconv(3) from one encoding to another, one short text at a time.
class IconvConverter {
 public:
  IconvConverter(const char* from, const char* to) : cd_(iconv_open(to, from)) {}
  ~IconvConverter() {
    if (ok()) iconv_close(cd_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  /// `text` converted as a whole, of up to 16 bytes; nothing when iconv
  /// refuses any of it (an invalid or unassigned code, or a character the
  /// target lacks).
  std::optional<std::string> operator()(const std::string& text) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in = text;
    char out[16];
    char* in_at = in.data();
    char* out_at = out;
    std::size_t in_left = in.size(), out_left = sizeof out;
    if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0 ||
        iconv(cd_, nullptr, nullptr, &out_at, &out_left) == static_cast<std::size_t>(-1))
      return std::nullopt;
    return std::string(out, out_at);
  }

  /// The one character that `text` converted to UTF-32BE stands for.
  std::optional<char32_t> Character(const std::string& text) {
    const std::optional<std::string> utf32 = (*this)(text);
    if (!utf32 || utf32->size() != 4) return std::nullopt;
    char32_t code = 0;
    for (unsigned char byte : *utf32) code = code << 8 | byte;
    return code;
  }

 private:
  iconv_t cd_;
};

/// `code` in UTF-32BE, for IconvConverter.
inline std::string Utf32Be(char32_t code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
          static_cast<char>(code >> 8), static_cast<char>(code)};
}

#endif  // PARAINDENT_TESTS_ICONV_CONVERTER_H_
