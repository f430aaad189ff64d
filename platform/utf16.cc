#include "platform/utf16.h"

#include "textio/utf8.h"

namespace {

bool IsLeadSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf16(char32_t code, std::u16string* out) {
  if (code < 0x10000) {
    *out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    *out += static_cast<char16_t>(0xD800 | (code >> 10));
    *out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
  }
}

/// The code point of the sequence at `text[*at]`, moving `*at` past it; an
/// invalid byte gives U+FFFD and is passed alone. Encoded surrogates are
/// accepted: they are how a unpaired one travels.
char32_t DecodeUtf8(std::string_view text, std::size_t* at) {
  const Utf8Sequence sequence = DecodeUtf8Lenient(
      reinterpret_cast<const unsigned char*>(text.data()) + *at, text.size() - *at);
  *at += sequence.size;
  return sequence.code;
}

}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t unit = text[at];
    if (IsLeadSurrogate(unit) && at + 1 < text.size() && IsTrailSurrogate(text[at + 1])) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00);
      ++at;
    }
    AppendUtf8(unit, &out);
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) AppendUtf16(DecodeUtf8(text, &at), &out);
  return out;
}
