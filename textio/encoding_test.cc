#include "textio/encoding.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/reference_format.h"

namespace {

/// The detection of a whole input, given whole or, when longer, by its head.
Detection Detect(const std::string& input) {
  const std::size_t head = std::min(input.size(), DetectionWindow + 1);
  return DetectEncoding(reinterpret_cast<const unsigned char*>(input.data()), head,
                        head == input.size());
}

const std::string HiraganaA = "\xE3\x81\x82";  // あ in UTF-8: three bytes

TEST(Encoding, DetectionFromTheFirstBytes) {
  struct Case {
    std::string input;
    Encoding encoding;
    std::size_t bom_size;
  } cases[] = {
      {"\xFF\xFE" "a", Encoding::kUtf16Le, 2},
      {"\xFF\xFE", Encoding::kUtf16Le, 2},  // a mark alone
      {std::string("\xFF\xFE\0", 3), Encoding::kUtf16Le, 2},
      {"\xFE\xFF", Encoding::kUtf16Be, 2},
      {"\xEF\xBB\xBF", Encoding::kUtf8, 3},
      {"\xEF\xBB\xBF" "abc", Encoding::kUtf8, 3},  // a mark says UTF-8 without any wide character
      {"\xEF\xBB\xBF\x81\x40", Encoding::kUtf8, 3},  // and whatever follows
      {"", Encoding::kShiftJis, 0},
      {"plain ASCII\r\n", Encoding::kShiftJis, 0},
      {HiraganaA + "\r\n", Encoding::kUtf8, 0},
      {"\xF0\x9F\x98\x80", Encoding::kUtf8, 0},  // four bytes
      // Two halfwidth katakana in Shift_JIS (ｱﾝ) pair up as valid two-byte UTF-8.
      {"\xC2\xA1\xDD\x9D\r\n", Encoding::kShiftJis, 0},
      {"\x82\xA0\x82\xA2", Encoding::kShiftJis, 0},  // あい in Shift_JIS
      {"\xE0\x80\x80", Encoding::kShiftJis, 0},      // overlong
      {"\xED\xA0\x80", Encoding::kShiftJis, 0},      // a surrogate
      {"\xF4\x90\x80\x80", Encoding::kShiftJis, 0},  // past U+10FFFF
      {"\xC0\xAF" + HiraganaA, Encoding::kShiftJis, 0},
      {HiraganaA + "\xE3\x81", Encoding::kShiftJis, 0},  // cut off by the end of the input
      {HiraganaA + "\xE3\x81\x1A", Encoding::kShiftJis, 0},  // or by the end mark
      {HiraganaA + "\x1A\xFF", Encoding::kUtf8, 0},  // what follows the end mark is not text
      {"\x1A" + HiraganaA, Encoding::kShiftJis, 0},
      {"\xFE\xFE", Encoding::kShiftJis, 0},
      {"\xFF", Encoding::kShiftJis, 0},
  };
  for (const auto& c : cases) {
    const Detection detection = Detect(c.input);
    EXPECT_TRUE(detection.usable);
    EXPECT_EQ(TableOf(detection.encoding).name, TableOf(c.encoding).name)
        << "input of " << c.input.size() << " bytes";
    EXPECT_EQ(detection.bom_size, c.bom_size) << "input of " << c.input.size() << " bytes";
  }
}

TEST(Encoding, Utf32IsRefused) {
  for (std::string input : {std::string("\xFF\xFE\0\0", 4), std::string("\0\0\xFE\xFF", 4),
                            std::string("\xFF\xFE\0\0a\0\0\0", 8)}) {
    EXPECT_FALSE(Detect(input).usable);
  }
}

TEST(Encoding, TheWindowIsTheFirst64KiB) {
  const std::size_t window = DetectionWindow;
  struct Case {
    std::string input;
    bool utf8;
  } cases[] = {
      // The only wide character lies past the window.
      {std::string(window, 'a') + HiraganaA, false},
      // Ill-formed bytes past a well-formed window stay UTF-8.
      {HiraganaA + std::string(window, 'a') + "\xFF\xFE\x81", true},
      // A character cut by the window's edge is well-formed, as the input goes on.
      {std::string(window - 1, 'a') + HiraganaA, true},
      {HiraganaA + std::string(window - 4, 'a') + "\xE3\x81\x82", true},
      // Cut by the edge, and the end of the input right after.
      {HiraganaA + std::string(window - 5, 'a') + "\xE3\x81", false},
      // Cut by the edge, and the end mark right after.
      {HiraganaA + std::string(window - 5, 'a') + "\xE3\x80\x1A" + HiraganaA, false},
      // Ill-formed just inside the edge.
      {HiraganaA + std::string(window - 4, 'a') + "\xFF", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Detect(c.input).encoding == Encoding::kUtf8, c.utf8)
        << "input of " << c.input.size() << " bytes";
    // The plain whole-file reading agrees.
    bool refused;
    const std::string expected = ReferenceFormat(c.input, {}, &refused);
    EXPECT_EQ(expected.compare(0, 3, "\xE3\x80\x80") == 0, c.utf8);
  }
}

TEST(Encoding, NamedEncodingsKeepOnlyTheirOwnMark) {
  const unsigned char head[] = {0xEF, 0xBB, 0xBF, 0x61};
  EXPECT_EQ(NamedEncoding(Encoding::kUtf8, head, 4).bom_size, 3u);
  EXPECT_EQ(NamedEncoding(Encoding::kShiftJis, head, 4).bom_size, 0u);
  EXPECT_EQ(NamedEncoding(Encoding::kUtf16Le, head, 4).bom_size, 0u);
  const unsigned char le[] = {0xFF, 0xFE};
  EXPECT_EQ(NamedEncoding(Encoding::kUtf16Le, le, 2).bom_size, 2u);
  EXPECT_EQ(NamedEncoding(Encoding::kUtf16Be, le, 2).bom_size, 0u);
  // Named, a UTF-32 head is text like any other.
  const unsigned char utf32[] = {0xFF, 0xFE, 0x00, 0x00};
  EXPECT_TRUE(NamedEncoding(Encoding::kUtf16Le, utf32, 4).usable);
}

TEST(Encoding, Names) {
  struct Case {
    const char* name;
    bool known;
    Encoding encoding;
  } cases[] = {
      {"shift_jis", true, Encoding::kShiftJis}, {"SJIS", true, Encoding::kShiftJis},
      {"cp932", true, Encoding::kShiftJis},     {"utf-8", true, Encoding::kUtf8},
      {"UTF-16LE", true, Encoding::kUtf16Le},   {"utf-16be", true, Encoding::kUtf16Be},
      {"euc-jp", true, Encoding::kEucJp},       {"utf8", false, Encoding::kShiftJis},
      {"utf-16", false, Encoding::kShiftJis},   {"", false, Encoding::kShiftJis},
  };
  for (const auto& c : cases) {
    Encoding encoding = Encoding::kShiftJis;
    EXPECT_EQ(EncodingFromName(c.name, &encoding), c.known) << c.name;
    EXPECT_EQ(encoding, c.encoding) << c.name;
  }
  // Each table's name reads back as its encoding.
  for (Encoding encoding : {Encoding::kShiftJis, Encoding::kUtf8, Encoding::kUtf16Le,
                            Encoding::kUtf16Be, Encoding::kEucJp}) {
    Encoding read;
    ASSERT_TRUE(EncodingFromName(TableOf(encoding).name, &read));
    EXPECT_EQ(read, encoding);
    EXPECT_EQ(TableOf(encoding).encoding, encoding);
  }
}

}  // namespace
