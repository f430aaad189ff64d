#include "textio/codec.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"

namespace {

struct ReadCase {
  Encoding encoding;
  std::string bytes;
  bool at_end;
  std::u32string characters;  // read
  std::size_t used;           // bytes of them
  bool ill_formed;
};

TEST(Codec, ReadsWholeCharactersAndHoldsBackOneCutByTheEnd) {
  const ReadCase cases[] = {
      // Shift_JIS: a lead byte at the end waits for its trail, unless the
      // text ends there; a trail byte that is none, or a lead alone.
      {Encoding::kShiftJis, "a\x82\xA0\x82", false, U"aあ", 3, false},
      {Encoding::kShiftJis, "a\x82\xA0\x82", true, U"aあ", 3, true},
      {Encoding::kShiftJis, "\x82\x20", false, U"", 0, true},
      {Encoding::kShiftJis, "\xB1\xA0", true, U"ｱ", 1, true},
      {Encoding::kShiftJis, "\x81\x5C\x81\x60", true, U"―～", 4, false},
      // EUC-JP: two bytes, 8E and a kana, 8F and two; cut at each place.
      {Encoding::kEucJp, "\xA4\xA2\x8F\xB0", false, U"あ", 2, false},
      {Encoding::kEucJp, "\xA4\xA2\x8F\xB0\xA1", false, U"あ丂", 5, false},
      {Encoding::kEucJp, "\x8E\xB1\x8E", false, U"ｱ", 2, false},
      {Encoding::kEucJp, "\x8E\x41", false, U"", 0, true},
      {Encoding::kEucJp, "\xA4\xA2\xA4", true, U"あ", 2, true},
      {Encoding::kEucJp, "\xA4\x41", false, U"", 0, true},
      // UTF-8: a cut sequence waits; one that goes wrong does not.
      {Encoding::kUtf8, "a\xE3\x81", false, U"a", 1, false},
      {Encoding::kUtf8, "a\xE3\x81", true, U"a", 1, true},
      {Encoding::kUtf8, "\xE3\x41", false, U"", 0, true},
      {Encoding::kUtf8, "\xF0\xA0\xAE\xB7!", true, U"𠮷!", 5, false},
      {Encoding::kUtf8, "\xED\xA0\x80", true, U"", 0, true},  // a surrogate
      // UTF-16: a pair, a pair cut, a lone surrogate, half a unit.
      {Encoding::kUtf16Le, std::string("\x42\xD8\xB7\xDF", 4), true, U"𠮷", 4, false},
      {Encoding::kUtf16Le, std::string("A\0\x42\xD8", 4), false, U"A", 2, false},
      {Encoding::kUtf16Le, std::string("A\0\x42\xD8", 4), true, U"A", 2, true},
      {Encoding::kUtf16Be, std::string("\xDC\x00\x00\x41", 4), true, U"", 0, true},
      {Encoding::kUtf16Be, std::string("\x30\x42\x30", 3), false, U"あ", 2, false},
      {Encoding::kUtf16Be, std::string("\x30\x42\x30", 3), true, U"あ", 2, true},
  };
  for (const ReadCase& c : cases) {
    std::vector<char32_t> out(c.bytes.size() + 1);
    const Decoded read =
        DecodeCharacters(c.encoding, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                         c.bytes.size(), c.at_end, out.data());
    const std::string name = std::string(TableOf(c.encoding).name) + " of " +
                             std::to_string(c.bytes.size()) + " bytes, at end " +
                             std::to_string(c.at_end);
    EXPECT_EQ(std::u32string(out.data(), read.count), c.characters) << name;
    EXPECT_EQ(read.used, c.used) << name;
    EXPECT_EQ(read.ill_formed, c.ill_formed) << name;
  }
}

TEST(Codec, WritesEachEncodingsFormsAndStopsAtOneWithNone) {
  struct WriteCase {
    Encoding encoding;
    std::u32string characters;
    std::string bytes;
    std::size_t count;
  };
  const WriteCase cases[] = {
      {Encoding::kShiftJis, U"a　あｱ", "a\x81\x40\x82\xA0\xB1", 4},
      {Encoding::kShiftJis, U"あ😀い", "\x82\xA0", 1},
      {Encoding::kShiftJis, U"¥", "", 0},                    // never the backslash
      {Encoding::kShiftJis, U"〜—", "\x81\x60\x81\x5C", 2},  // the twins' codes
      {Encoding::kEucJp, U"a　丂ｱ", "a\xA1\xA1\x8F\xB0\xA1\x8E\xB1", 4},
      {Encoding::kEucJp, U"あ丆", "\xA4\xA2", 1},  // 丆: in neither JIS X 0208 nor 0212
      {Encoding::kUtf8, U"a　𠮷", "a\xE3\x80\x80\xF0\xA0\xAE\xB7", 3},
      {Encoding::kUtf8, std::u32string(U"a") + char32_t{0xD800}, "a", 1},
      // NUL would make a file that is not text of a byte encoding's copy.
      {Encoding::kUtf8, std::u32string(U"a\0", 2), "a", 1},
      {Encoding::kShiftJis, std::u32string(U"a\0", 2), "a", 1},
      {Encoding::kUtf16Le, std::u32string(U"\0", 1), std::string("\0\0", 2), 1},
      {Encoding::kUtf16Le, U"a𠮷", std::string("a\0\x42\xD8\xB7\xDF", 6), 2},
      {Encoding::kUtf16Be, U"あ", std::string("\x30\x42", 2), 1},
  };
  for (const WriteCase& c : cases) {
    std::vector<unsigned char> out(c.characters.size() * MaxCharacterSize);
    const Encoded written =
        EncodeCharacters(c.encoding, c.characters.data(), c.characters.size(), out.data());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), written.size), c.bytes)
        << TableOf(c.encoding).name << " " << CodePointName(c.characters[0]);
    EXPECT_EQ(written.count, c.count) << TableOf(c.encoding).name;
  }
}

}  // namespace
