#include "textio/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct Expected {
  Utf8Status status;
  std::size_t size;
  char32_t code = 0;  // of a well-formed one
};

/// The bytes as hexadecimal pairs, for a failure's message.
std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char byte : bytes) {
    out.push_back(Digits[byte >> 4]);
    out.push_back(Digits[byte & 15]);
    out.push_back(' ');
  }
  return out;
}

void ExpectRead(const Utf8Sequence& read, const Expected& expected, const std::string& bytes,
                bool lenient) {
  const std::string where = (lenient ? "lenient: " : "strict: ") + Hex(bytes);
  EXPECT_EQ(read.status, expected.status) << where;
  EXPECT_EQ(read.size, expected.size) << where;
  // A character's code point; in the lenient form, U+FFFD for anything else.
  if (expected.status == Utf8Status::kWellFormed) {
    EXPECT_EQ(static_cast<unsigned>(read.code), static_cast<unsigned>(expected.code)) << where;
  } else if (lenient) {
    EXPECT_EQ(static_cast<unsigned>(read.code), 0xFFFDu) << where;
  }
}

TEST(Utf8, StrictAndLenientOnTheClassicCases) {
  constexpr auto Well = Utf8Status::kWellFormed, Ill = Utf8Status::kIllFormed,
                 Cut = Utf8Status::kCut;
  struct Case {
    std::string bytes;
    Expected strict;
    Expected lenient;
  } cases[] = {
      // Well-formed at each size and at the edges of each range.
      {"A", {Well, 1, U'A'}, {Well, 1, U'A'}},
      {"\xC2\x80", {Well, 2, 0x80}, {Well, 2, 0x80}},
      {"\xDF\xBF", {Well, 2, 0x7FF}, {Well, 2, 0x7FF}},
      {"\xE0\xA0\x80", {Well, 3, 0x800}, {Well, 3, 0x800}},
      {"\xE3\x81\x82", {Well, 3, U'あ'}, {Well, 3, U'あ'}},
      {"\xED\x9F\xBF", {Well, 3, 0xD7FF}, {Well, 3, 0xD7FF}},
      {"\xEE\x80\x80", {Well, 3, 0xE000}, {Well, 3, 0xE000}},
      {"\xEF\xBF\xBF", {Well, 3, 0xFFFF}, {Well, 3, 0xFFFF}},
      {"\xF0\x90\x80\x80", {Well, 4, 0x10000}, {Well, 4, 0x10000}},
      {"\xF4\x8F\xBF\xBF", {Well, 4, 0x10FFFF}, {Well, 4, 0x10FFFF}},
      {"\xE3\x81\x82"
       "A",
       {Well, 3, U'あ'},
       {Well, 3, U'あ'}},  // what follows is not read
      // Overlong forms.
      {"\xC0\x80", {Ill, 1}, {Ill, 1}},
      {"\xC1\xBF", {Ill, 1}, {Ill, 1}},
      {"\xE0\x80\x80", {Ill, 1}, {Ill, 1}},
      {"\xE0\x9F\xBF", {Ill, 1}, {Ill, 1}},
      {"\xF0\x80\x80\x80", {Ill, 1}, {Ill, 1}},
      {"\xF0\x8F\xBF\xBF", {Ill, 1}, {Ill, 1}},
      // Surrogates: no characters, but names carry them when lenient.
      {"\xED\xA0\x80", {Ill, 1}, {Well, 3, 0xD800}},
      {"\xED\xBF\xBF", {Ill, 1}, {Well, 3, 0xDFFF}},
      // Past U+10FFFF, and bytes that begin nothing.
      {"\xF4\x90\x80\x80", {Ill, 1}, {Ill, 1}},
      {"\xF5\x80\x80\x80", {Ill, 1}, {Ill, 1}},
      {"\xFF", {Ill, 1}, {Ill, 1}},
      {"\x80", {Ill, 1}, {Ill, 1}},
      {"\xBF\x80", {Ill, 1}, {Ill, 1}},
      // Gone wrong part-way: strict reads up to the byte that is wrong.
      {"\xE3\x81"
       "A",
       {Ill, 2},
       {Ill, 1}},
      {"\xF0\x9F\x98"
       "A",
       {Ill, 3},
       {Ill, 1}},
      {"\xF0\x9F"
       "\xE3\x81\x82",
       {Ill, 2},
       {Ill, 1}},
      {"\xC3"
       "A",
       {Ill, 1},
       {Ill, 1}},
      // Cut short by the end of the bytes given.
      {"\xC3", {Cut, 1}, {Cut, 1}},
      {"\xE3\x81", {Cut, 2}, {Cut, 1}},
      {"\xF0\x9F\x98", {Cut, 3}, {Cut, 1}},
      {"\xED\xA0", {Ill, 1}, {Cut, 1}},  // a surrogate's beginning
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    ExpectRead(DecodeUtf8Strict(bytes, c.bytes.size()), c.strict, c.bytes, false);
    ExpectRead(DecodeUtf8Lenient(bytes, c.bytes.size()), c.lenient, c.bytes, true);
  }
}

// The encoder at each length's edges, against bytes written out by hand.
TEST(Utf8, EncodesEachLengthAtItsEdges) {
  const struct {
    char32_t code;
    std::string bytes;
  } cases[] = {
      {U'\0', std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x3000, "\xE3\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    AppendUtf8(c.code, &out);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<std::uint32_t>(c.code);
    const Utf8Sequence back =
        DecodeUtf8Strict(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(back.code, c.code);
    EXPECT_EQ(back.size, c.bytes.size());
  }
}

}  // namespace
