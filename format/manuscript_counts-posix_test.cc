// Which characters the counter takes for kanji before 《, against iconv: in
// Shift_JIS and EUC-JP it knows them by their bytes alone.

#include "format/manuscript_counts.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/encode.h"
#include "tests/iconv_converter.h"
#include "textio/jis_symbols.h"

namespace {

// Kanji as the test judges them: Unicode blocks 3400-4DBF, 4E00-9FFF, F900-FAFF and planes 2 and
// 3, plus the four marks in the string.
bool IsRubyBase(char32_t code) {
  return (code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF) ||
         (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x20000 && code <= 0x3FFFF) ||
         std::u32string_view(U"々〆〇ヶ").find(code) != std::u32string_view::npos;
}

// Gives the character's bytes in a legacy encoding; a character the encoding cannot hold fails the
// test.
std::string Bytes(char32_t code, Encoding encoding) {
  SymbolBytes bytes;
  EXPECT_TRUE(EncodeSymbol(code, encoding, &bytes));
  return std::string(reinterpret_cast<const char*>(bytes.bytes), bytes.size);
}

TEST(ManuscriptCountsAgainstIconv, KanjiAreKnownByTheirBytes) {
  struct Legacy {
    Encoding encoding;
    const char* iconv_name;
  } legacies[] = {{Encoding::kShiftJis, "CP932"}, {Encoding::kEucJp, "EUC-JP-MS"}};
  for (const Legacy& legacy : legacies) {
    // iconv decodes each candidate byte sequence, so that the test's kanji come from iconv's table
    // rather than the counter's.
    IconvConverter decode(legacy.iconv_name, "UTF-32BE");
    ASSERT_TRUE(decode.ok()) << "iconv has no " << legacy.iconv_name;
    const std::string reading = Bytes(U'《', legacy.encoding) + Bytes(U'あ', legacy.encoding) +
                                Bytes(U'》', legacy.encoding);
    // Every code of two bytes, and of three after 8F in EUC-JP.
    int kanji = 0;
    for (int first = 0x81; first <= 0xFE; ++first) {
      for (int second = 0x40; second <= 0xFE; ++second) {
        const bool three = legacy.encoding == Encoding::kEucJp && first == 0x8F;
        // This loop runs once, with third 0 and unused, for a two-byte code; for EUC-JP 8F it runs
        // A1 to FE.
        for (int third = three ? 0xA1 : 0; third <= (three ? 0xFE : 0); ++third) {
          std::string code = {static_cast<char>(first), static_cast<char>(second)};
          if (three) code += static_cast<char>(third);
          const std::optional<char32_t> character = decode.Character(code);
          // Sequences iconv rejects and private-use characters are skipped.
          if (!character || (*character >= 0xE000 && *character <= 0xF8FF)) continue;
          const bool base = IsRubyBase(*character);
          kanji += base;
          // The character and a reading after it: 1 if that is ruby, else 4.
          ManuscriptCounter counter(legacy.encoding);
          const std::string text = code + reading;
          counter.Feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
          // For a kanji the ruby 《あ》 is not counted, leaving 1; otherwise the character, 《, あ and
          // 》 make 4.
          EXPECT_EQ(counter.Counts().characters, base ? 1u : 4u)
              << legacy.iconv_name << " " << CodePointName(*character);
        }
      }
    }
    // More than 6000 kanji shows that iconv decoded the kanji rows and they were checked.
    EXPECT_GT(kanji, 6000) << legacy.iconv_name;
  }
}

}  // namespace
