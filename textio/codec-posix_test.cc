// The codec's tables against the converters they were made from: every code
// of Shift_JIS (code page 932) and EUC-JP (eucJP-ms) read, and every
// character of the Basic Multilingual Plane written, as iconv(3) does.

#include "textio/codec.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"
#include "tests/iconv_converter.h"

namespace {

struct Legacy {
  Encoding encoding;
  const char* iconv_name;
};
constexpr Legacy Legacies[] = {{Encoding::kShiftJis, "CP932"}, {Encoding::kEucJp, "EUC-JP-MS"}};

/// Every code of one to three bytes whose bytes could begin and end a
/// character of either encoding.
std::vector<std::string> Codes() {
  std::vector<std::string> codes;
  for (int a = 0; a < 256; ++a) codes.push_back({static_cast<char>(a)});
  for (int a = 0x80; a < 256; ++a)
    for (int b = 0x40; b < 256; ++b) codes.push_back({static_cast<char>(a), static_cast<char>(b)});
  for (int b = 0xA1; b < 0xFF; ++b)
    for (int c = 0xA1; c < 0xFF; ++c)
      codes.push_back({'\x8F', static_cast<char>(b), static_cast<char>(c)});
  return codes;
}

/// What DecodeCharacters reads `code` as, whole: nothing when it is no
/// character or more than one.
std::optional<char32_t> Read(Encoding encoding, const std::string& code) {
  char32_t out[4];
  const Decoded read = DecodeCharacters(
      encoding, reinterpret_cast<const unsigned char*>(code.data()), code.size(), true, out);
  if (read.ill_formed || read.count != 1 || read.used != code.size()) return std::nullopt;
  return out[0];
}

TEST(Codec, ReadsEveryCodeAsIconvDoes) {
  for (const Legacy& legacy : Legacies) {
    IconvConverter to_unicode(legacy.iconv_name, "UTF-32BE");
    ASSERT_TRUE(to_unicode.ok()) << legacy.iconv_name;
    int characters = 0;
    for (const std::string& code : Codes()) {
      const std::optional<char32_t> expected = to_unicode.Character(code);
      EXPECT_EQ(Read(legacy.encoding, code), expected)
          << legacy.iconv_name << " " << code.size() << " bytes from "
          << static_cast<int>(static_cast<unsigned char>(code[0]));
      characters += expected.has_value();
    }
    // Code page 932 holds 7,915 characters and more; eucJP-ms more still.
    EXPECT_GT(characters, 7900) << legacy.iconv_name;
  }
}

TEST(Codec, WritesEveryCharacterAsIconvDoesOrNotAtAll) {
  for (const Legacy& legacy : Legacies) {
    IconvConverter from_unicode("UTF-32BE", legacy.iconv_name);
    ASSERT_TRUE(from_unicode.ok()) << legacy.iconv_name;
    for (char32_t code = 0; code < 0x10000 + 0x100; ++code) {
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      std::optional<std::string> expected = from_unicode(Utf32Be(code));
      // iconv writes ¥ and ‾ as the backslash and the tilde of ASCII, which
      // read back as those: the codec holds that they have no form.
      if (code >= 0x80 && expected && static_cast<unsigned char>((*expected)[0]) < 0x80) {
        expected.reset();
      }
      // And NUL, whose byte would make the copy a file that is not text.
      if (code == 0) expected.reset();
      unsigned char bytes[MaxCharacterSize];
      const Encoded written = EncodeCharacters(legacy.encoding, &code, 1, bytes);
      const std::optional<std::string> got =
          written.count == 1 ? std::optional<std::string>(
                                   std::string(reinterpret_cast<char*>(bytes), written.size))
                             : std::nullopt;
      EXPECT_EQ(got, expected) << legacy.iconv_name << " " << CodePointName(code);
      EXPECT_EQ(HasForm(legacy.encoding, code), expected.has_value()) << CodePointName(code);
    }
  }
}

}  // namespace
