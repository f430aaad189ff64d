#include "tests/encode.h"

#include <gtest/gtest.h>

namespace {

struct Character {
  char16_t code;
  const char* shift_jis;
  const char* euc_jp;
};

// Looked up in the JIS X 0208 tables.
constexpr Character Characters[] = {
    {u'\u3000', "\x81\x40", "\xA1\xA1"},  // IDEOGRAPHIC SPACE
    {u'\u300C', "\x81\x75", "\xA1\xD6"},  // LEFT CORNER BRACKET
    {u'\u300D', "\x81\x76", "\xA1\xD7"},  // RIGHT CORNER BRACKET
    {u'\uFF08', "\x81\x69", "\xA1\xCA"},  // FULLWIDTH LEFT PARENTHESIS
    {u'\uFF09', "\x81\x6A", "\xA1\xCB"},  // FULLWIDTH RIGHT PARENTHESIS
    {u'\u300E', "\x81\x77", "\xA1\xD8"},  // LEFT WHITE CORNER BRACKET
    {u'\u300F', "\x81\x78", "\xA1\xD9"},  // RIGHT WHITE CORNER BRACKET
    {u'\u3042', "\x82\xA0", "\xA4\xA2"},  // HIRAGANA LETTER A
    {u'\u6F22', "\x8A\xBF", "\xB4\xC1"},  // the kanji for "Chinese"
};

void AppendUtf8(char16_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | code >> 6));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | code >> 12));
    out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::string Encode(const std::u16string& text, Encoding encoding) {
  std::string out;
  for (char16_t code : text) {
    switch (encoding) {
      case Encoding::kUtf8:
        AppendUtf8(code, &out);
        break;
      case Encoding::kUtf16Le:
        out.push_back(static_cast<char>(code & 0xFF));
        out.push_back(static_cast<char>(code >> 8));
        break;
      case Encoding::kUtf16Be:
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
        break;
      case Encoding::kShiftJis:
      case Encoding::kEucJp: {
        if (code < 0x80) {
          out.push_back(static_cast<char>(code));
          break;
        }
        bool found = false;
        for (const Character& c : Characters) {
          if (c.code != code) continue;
          out += encoding == Encoding::kShiftJis ? c.shift_jis : c.euc_jp;
          found = true;
        }
        EXPECT_TRUE(found) << "no test encoding for U+" << std::hex << static_cast<int>(code);
        break;
      }
    }
  }
  return out;
}

std::string CodePointName(char32_t code) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string name = "U+";
  for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
    name += Digits[code >> shift & 15];
  return name;
}
