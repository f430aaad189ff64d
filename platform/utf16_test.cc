#include "platform/utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16, NamesGoBothWaysUnchanged) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"a.txt", "a.txt"},
      {u"caf\u00e9.txt", "caf\xc3\xa9.txt"},
      {u"\u604b\u2661.txt", "\xe6\x81\x8b\xe2\x99\xa1.txt"},                    // 恋♡
      {u"\U00020BB7\u91ce\u5bb6", "\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6"},  // 𠮷野家
      {u"\ud55c\uad6d", "\xed\x95\x9c\xea\xb5\xad"},                            // 한국
      {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      // Surrogates without their pair, as a Windows name may hold them.
      {std::u16string(1, 0xD800) + u"x", "\xed\xa0\x80x"},
      {u"x" + std::u16string(1, 0xDFFF), "x\xed\xbf\xbf"},
      {std::u16string{0xDC00, 0xD800}, "\xed\xb0\x80\xed\xa0\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
  }
}

TEST(Utf16, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"\xff", u"\ufffd"},
      {"a\x80z", u"a\ufffdz"},
      {"\xe6\x81", u"\ufffd\ufffd"},                      // cut short at the end
      {"\xe6\x81z", u"\ufffd\ufffdz"},                    // cut short by another character
      {"\xc0\xaf", u"\ufffd\ufffd"},                      // an overlong '/'
      {"\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},            // and another
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
}

}  // namespace
