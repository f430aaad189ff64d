#include "textio/jis_symbols.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/encode.h"

namespace {

/// The bytes as a string, or "none" when the encoding cannot hold the character.
std::string Bytes(char32_t code, Encoding encoding) {
  SymbolBytes bytes;
  if (!EncodeSymbol(code, encoding, &bytes)) return "none";
  return std::string(reinterpret_cast<const char*>(bytes.bytes), bytes.size);
}

// The few figures a reader can check by eye; the POSIX test holds the whole
// table against iconv.
TEST(JisSymbols, BytesInEachEncoding) {
  struct Case {
    char32_t code;
    const char* shift_jis;
    const char* euc_jp;
  } cases[] = {
      {U'、', "\x81\x41", "\xA1\xA2"},
      {U'｢', "\xA2", "\x8E\xA2"},          // one byte in Shift_JIS, two in EUC-JP
      {U'〝', "\x87\x80", "\xAD\xE0"},     // row 13
      {U'ⅰ', "\xFA\x40", "\x8F\xF3\xF3"},  // three bytes in EUC-JP
      {U'―', "\x81\x5C", "\xA1\xBD"},      // twins: one code
      {U'—', "\x81\x5C", "\xA1\xBD"},
      {U'〜', "\x81\x60", "\xA1\xC1"},
      {U'～', "\x81\x60", "\xA1\xC1"},
      {U'\\', "\\", "\\"},  // ASCII as it is
      {U'~', "~", "~"},
      {U'¥', "none", "none"},   // no twin of the backslash
      {U'漢', "none", "none"},  // a kanji: not in the table
      {U'‼', "none", "none"},   // not in code page 932
      {U'😀', "none", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.code, Encoding::kShiftJis), c.shift_jis) << CodePointName(c.code);
    EXPECT_EQ(Bytes(c.code, Encoding::kEucJp), c.euc_jp) << CodePointName(c.code);
  }
  EXPECT_EQ(Bytes(U'😀', Encoding::kUtf8), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Bytes(U'😀', Encoding::kUtf16Le), std::string("\x3D\xD8\x00\xDE", 4));
  EXPECT_EQ(Bytes(U'、', Encoding::kUtf16Be), "\x30\x01");
  EXPECT_EQ(Bytes(0xD800, Encoding::kUtf8), "none");  // a surrogate is no character
  // The test helper's encodings agree with the table.
  for (Encoding encoding : AllEncodings) {
    for (char16_t code : std::u16string(u"　「」（）『』"))
      EXPECT_EQ(Bytes(code, encoding), Encode(std::u16string(1, code), encoding));
  }
}

TEST(JisSymbols, TwinsComeInPairs) {
  const char32_t pairs[][2] = {{U'—', U'―'},  {U'〜', U'～'}, {U'‖', U'∥'},  {U'−', U'－'},
                               {U'¢', U'￠'}, {U'£', U'￡'},  {U'¦', U'￤'}, {U'¬', U'￢'}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(SymbolTwin(pair[0]), pair[1]);
    EXPECT_EQ(SymbolTwin(pair[1]), pair[0]);
  }
  EXPECT_EQ(SymbolTwin(U'「'), U'「');
  EXPECT_EQ(SymbolTwin(U'a'), U'a');
}

}  // namespace
