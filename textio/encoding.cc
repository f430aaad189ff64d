#include "textio/encoding.h"

#include <cstring>

namespace {

constexpr EncodingTable Tables[] = {
    {Encoding::kShiftJis, "shift_jis", "Shift_JIS", 1, false, {}, 0},
    {Encoding::kUtf8, "utf-8", "UTF-8", 1, false, {0xEF, 0xBB, 0xBF}, 3},
    {Encoding::kUtf16Le, "utf-16le", "UTF-16 LE", 2, false, {0xFF, 0xFE}, 2},
    {Encoding::kUtf16Be, "utf-16be", "UTF-16 BE", 2, true, {0xFE, 0xFF}, 2},
    {Encoding::kEucJp, "euc-jp", "EUC-JP", 1, false, {}, 0},
};

/// The two-byte forms of the characters the rules look for, in the two
/// encodings whose forms are looked up rather than computed (JIS X 0208).
struct JisForm {
  char32_t code;
  unsigned char shift_jis[2];
  unsigned char euc_jp[2];
};
constexpr JisForm JisForms[] = {
    {0x3000, {0x81, 0x40}, {0xA1, 0xA1}},  // IDEOGRAPHIC SPACE
    {0x300C, {0x81, 0x75}, {0xA1, 0xD6}},  // LEFT CORNER BRACKET
    {0x300E, {0x81, 0x77}, {0xA1, 0xD8}},  // LEFT WHITE CORNER BRACKET
    {0xFF08, {0x81, 0x69}, {0xA1, 0xCA}},  // FULLWIDTH LEFT PARENTHESIS
};

}  // namespace

const EncodingTable& TableOf(Encoding encoding) {
  return Tables[static_cast<int>(encoding)];
}

std::size_t EncodeCharacter(char32_t code, Encoding encoding,
                            unsigned char (&bytes)[MaxCharacterSize]) {
  switch (encoding) {
    case Encoding::kUtf8:
      if (code < 0x80) {
        bytes[0] = static_cast<unsigned char>(code);
        return 1;
      }
      if (code < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | code >> 6);
        bytes[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 2;
      }
      if (code < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | code >> 12);
        bytes[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 3;
      }
      bytes[0] = static_cast<unsigned char>(0xF0 | code >> 18);
      bytes[1] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      bytes[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
      return 4;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      const bool big = encoding == Encoding::kUtf16Be;
      char16_t units[2];
      std::size_t count = 1;
      if (code < 0x10000) {
        units[0] = static_cast<char16_t>(code);
      } else {
        units[0] = static_cast<char16_t>(0xD800 | (code - 0x10000) >> 10);
        units[1] = static_cast<char16_t>(0xDC00 | (code & 0x3FF));
        count = 2;
      }
      for (std::size_t i = 0; i < count; ++i) {
        bytes[2 * i + (big ? 0 : 1)] = static_cast<unsigned char>(units[i] >> 8);
        bytes[2 * i + (big ? 1 : 0)] = static_cast<unsigned char>(units[i] & 0xFF);
      }
      return 2 * count;
    }
    case Encoding::kShiftJis:
    case Encoding::kEucJp:
      if (code < 0x80) {
        bytes[0] = static_cast<unsigned char>(code);
        return 1;
      }
      for (const JisForm& form : JisForms) {
        if (form.code != code) continue;
        const unsigned char* two = encoding == Encoding::kShiftJis ? form.shift_jis : form.euc_jp;
        bytes[0] = two[0];
        bytes[1] = two[1];
        return 2;
      }
      return 0;
  }
  return 0;
}

bool EncodingFromLabel(const std::string& label, NamedEncoding* named) {
  // Spaces around a label are no part of it, and case does not matter.
  std::size_t begin = 0, end = label.size();
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  while (begin < end && space(label[begin])) ++begin;
  while (end > begin && space(label[end - 1])) --end;
  std::string lower;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = label[i];
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // The WHATWG Encoding Standard's labels, which every browser takes, then
  // the spellings iconv's users type. The labels with no byte order in them
  // mean UTF-16 in the order its byte-order mark says.
  static constexpr struct {
    const char* label;
    Encoding encoding;
    bool order_from_mark;
  } Labels[] = {
      {"csshiftjis", Encoding::kShiftJis, false},   {"ms932", Encoding::kShiftJis, false},
      {"ms_kanji", Encoding::kShiftJis, false},     {"shift-jis", Encoding::kShiftJis, false},
      {"shift_jis", Encoding::kShiftJis, false},    {"sjis", Encoding::kShiftJis, false},
      {"windows-31j", Encoding::kShiftJis, false},  {"x-sjis", Encoding::kShiftJis, false},
      {"cseucpkdfmtjapanese", Encoding::kEucJp, false}, {"euc-jp", Encoding::kEucJp, false},
      {"x-euc-jp", Encoding::kEucJp, false},        {"unicode-1-1-utf-8", Encoding::kUtf8, false},
      {"unicode11utf8", Encoding::kUtf8, false},    {"unicode20utf8", Encoding::kUtf8, false},
      {"utf-8", Encoding::kUtf8, false},            {"utf8", Encoding::kUtf8, false},
      {"x-unicode20utf8", Encoding::kUtf8, false},  {"unicodefffe", Encoding::kUtf16Be, false},
      {"utf-16be", Encoding::kUtf16Be, false},      {"unicodefeff", Encoding::kUtf16Le, false},
      {"utf-16le", Encoding::kUtf16Le, false},      {"csunicode", Encoding::kUtf16Le, true},
      {"iso-10646-ucs-2", Encoding::kUtf16Le, true}, {"ucs-2", Encoding::kUtf16Le, true},
      {"unicode", Encoding::kUtf16Le, true},        {"utf-16", Encoding::kUtf16Le, true},
      {"cp932", Encoding::kShiftJis, false},        {"eucjp", Encoding::kEucJp, false},
      {"euc_jp", Encoding::kEucJp, false},          {"utf16le", Encoding::kUtf16Le, false},
      {"utf16be", Encoding::kUtf16Be, false},       {"utf16", Encoding::kUtf16Le, true},
  };
  for (const auto& entry : Labels) {
    if (lower == entry.label) {
      *named = NamedEncoding{entry.encoding, entry.order_from_mark};
      return true;
    }
  }
  return false;
}
