// The symbol table against the converters it was made from.

#include "textio/jis_symbols.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"
#include "tests/iconv_converter.h"

namespace {

std::optional<std::string> Symbol(char32_t code, Encoding encoding) {
  SymbolBytes bytes;
  if (!EncodeSymbol(code, encoding, &bytes)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes.bytes), bytes.size);
}

std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) hex += {Digits[byte >> 4], Digits[byte & 15]};
  return hex;
}

std::vector<std::string> DoubleByte(int first_lead, int last_lead, int first_trail,
                                    int last_trail) {
  std::vector<std::string> codes;
  for (int lead = first_lead; lead <= last_lead; ++lead)
    for (int trail = first_trail; trail <= last_trail; ++trail)
      codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
  return codes;
}

struct Legacy {
  Encoding encoding;
  const char* iconv_name;
  /// The codes the table covers, and some around them.
  std::vector<std::string> scope;
};

std::vector<Legacy> Legacies() {
  std::vector<std::string> sjis = DoubleByte(0x81, 0x84, 0x40, 0xFC);
  for (auto more : {DoubleByte(0x87, 0x87, 0x40, 0xFC), DoubleByte(0xFA, 0xFA, 0x40, 0x5B),
                    DoubleByte(0xEE, 0xEE, 0xEF, 0xFC)})
    sjis.insert(sjis.end(), more.begin(), more.end());
  std::vector<std::string> euc = DoubleByte(0xA1, 0xA8, 0xA1, 0xFE);
  for (auto more : {DoubleByte(0xAD, 0xAD, 0xA1, 0xFE), DoubleByte(0x8E, 0x8E, 0xA1, 0xDF)})
    euc.insert(euc.end(), more.begin(), more.end());
  for (int byte = 0xA1; byte <= 0xDF; ++byte) sjis.push_back({static_cast<char>(byte)});
  return {{Encoding::kShiftJis, "CP932", sjis}, {Encoding::kEucJp, "EUC-JP-MS", euc}};
}

TEST(JisSymbolsAgainstIconv, TheSymbolsAreIconvsOwn) {
  for (const Legacy& legacy : Legacies()) {
    const char* name = legacy.iconv_name;
    IconvConverter decode(name, "UTF-32BE"), encode("UTF-32BE", name);
    ASSERT_TRUE(decode.ok() && encode.ok()) << "iconv has no " << name;

    // Every code of those rows that iconv knows stands for a character the
    // table holds, and the table's bytes for it are iconv's own (a row 13
    // copy of a row 2 symbol gives the row 2 code).
    int symbols = 0;
    for (const std::string& code : legacy.scope) {
      const std::optional<char32_t> character = decode.Character(code);
      if (!character) continue;
      ++symbols;
      EXPECT_EQ(Symbol(*character, legacy.encoding), encode(Utf32Be(*character)))
          << name << " " << Hex(code) << " " << CodePointName(*character);
    }
    EXPECT_GT(symbols, 600) << name;

    // Each entry of the table round-trips through iconv, as itself or as its
    // twin: iconv sends both twins to one code, and reads that code as one
    // of them.
    for (char32_t character = 0; character < 0x10000; ++character) {
      const std::optional<std::string> bytes = Symbol(character, legacy.encoding);
      if (!bytes) continue;
      const char32_t twin = SymbolTwin(character);
      std::optional<std::string> expected = encode(Utf32Be(character));
      // iconv's code page 932 has no ¦, and gives ￤ only.
      if (!expected && twin != character) expected = encode(Utf32Be(twin));
      EXPECT_EQ(expected, bytes) << name << " " << CodePointName(character);
      const std::optional<char32_t> back = decode.Character(*bytes);
      EXPECT_TRUE(back == character || back == twin) << name << " " << CodePointName(character);
      if (twin != character) {
        EXPECT_EQ(Symbol(twin, legacy.encoding), bytes) << name << " " << CodePointName(character);
      }
    }
  }
}

TEST(JisSymbolsAgainstIconv, UnicodeEncodingsAreComputedAsIconvDoes) {
  struct Form {
    Encoding encoding;
    const char* iconv_name;
  } forms[] = {{Encoding::kUtf8, "UTF-8"},
               {Encoding::kUtf16Le, "UTF-16LE"},
               {Encoding::kUtf16Be, "UTF-16BE"}};
  for (const Form& form : forms) {
    IconvConverter encode("UTF-32BE", form.iconv_name);
    ASSERT_TRUE(encode.ok());
    // Each length of form, its ends, and the planes past the first.
    for (char32_t character : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0x3001u, 0xD7FFu, 0xE000u,
                               0xFFFDu, 0xFFFFu, 0x10000u, 0x1F600u, 0x20B9Fu, 0x10FFFFu})
      EXPECT_EQ(Symbol(character, form.encoding), encode(Utf32Be(character)))
          << form.iconv_name << " " << CodePointName(character);
    for (char32_t not_a_character : {0xD800u, 0xDFFFu, 0x110000u})
      EXPECT_EQ(Symbol(not_a_character, form.encoding), std::nullopt) << form.iconv_name;
  }
}

}  // namespace
