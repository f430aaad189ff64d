#include "tests/encode.h"

#include <gtest/gtest.h>

namespace {

struct Character {
  char16_t code;
  const char* shift_jis;
  const char* euc_jp;
};

// Looked up in the JIS X 0208 tables, and for the NEC row 13 and the
// halfwidth forms in code page 932 and eucJP-ms (iconv's CP932, EUC-JP-MS).
constexpr Character Characters[] = {
    {u'\u3010', "\x81\x79", "\xA1\xDA"},  // LEFT BLACK LENTICULAR BRACKET 【
    {u'\u3011', "\x81\x7A", "\xA1\xDB"},  // RIGHT BLACK LENTICULAR BRACKET 】
    {u'\uFF3B', "\x81\x6D", "\xA1\xCE"},  // FULLWIDTH LEFT SQUARE BRACKET ［
    {u'\uFF3D', "\x81\x6E", "\xA1\xCF"},  // FULLWIDTH RIGHT SQUARE BRACKET ］
    {u'\uFF03', "\x81\x94", "\xA1\xF4"},  // FULLWIDTH NUMBER SIGN ＃
    {u'\u25C7', "\x81\x9E", "\xA1\xFE"},  // WHITE DIAMOND ◇
    {u'\u2015', "\x81\x5C", "\xA1\xBD"},  // HORIZONTAL BAR ―
    {u'\uFF62', "\xA2", "\x8E\xA2"},      // HALFWIDTH LEFT CORNER BRACKET ｢
    {u'\u203B', "\x81\xA6", "\xA2\xA8"},  // REFERENCE MARK ※
    {u'\u201C', "\x81\x67", "\xA1\xC8"},  // LEFT DOUBLE QUOTATION MARK “
    {u'\u301D', "\x87\x80", "\xAD\xE0"},  // REVERSED DOUBLE PRIME QUOTATION MARK 〝
    {u'\u2605', "\x81\x9A", "\xA1\xFA"},  // BLACK STAR ★
    {u'\uFF0A', "\x81\x96", "\xA1\xF6"},  // FULLWIDTH ASTERISK ＊
    {u'\u2606', "\x81\x99", "\xA1\xF9"},  // WHITE STAR ☆
    {u'\u25CF', "\x81\x9C", "\xA1\xFC"},  // BLACK CIRCLE ●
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

void AppendUtf8(char32_t code, std::string* out) {
  if (code >= 0x10000) {
    out->push_back(static_cast<char>(0xF0 | code >> 18));
    out->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x80) {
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
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t code = text[i];
    switch (encoding) {
      case Encoding::kUtf8:
        // A surrogate pair is one character of four bytes.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
          AppendUtf8(0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00), &out);
          ++i;
        } else {
          AppendUtf8(code, &out);
        }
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
