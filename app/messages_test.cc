#include "app/messages.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Messages, ControlBytesAreShownEscaped) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"a.txt", "a.txt"},
      {"a\nb.txt", "a\\nb.txt"},
      {"\ta\r", "\\ta\\r"},
      {"\x1b[2Jx", "\\x1b[2Jx"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\x1f ", "\\x7f\\x1f "},
      // Bytes of names in the user's encoding stay: 表 in Shift_JIS, あ in UTF-8.
      {"\x95\x5C.txt", "\x95\x5C.txt"},
      {"\xE3\x81\x82\xFF", "\xE3\x81\x82\xFF"},
      {"C:\\a\\b", "C:\\a\\b"},
      // The C1 controls in UTF-8 (CSI, NEL), both bytes; not a Shift_JIS name
      // whose bytes only look alike elsewhere (C2 is ﾂ there, A0 no control).
      {"\xC2\x9B" "2J", "\\xc2\\x9b2J"},
      {"a\xC2\x85" "b", "a\\xc2\\x85b"},
      {"\xC2\xA0\xC2\x7F", "\xC2\xA0\xC2\\x7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
}

TEST(Messages, OneLineWithItsSubject) {
  Error error{Fault::kReadOnlyOutput};
  error.subject = "OutData/a\n.txt";
  EXPECT_EQ(MessageLine(error),
            "paraindent: OutData/a\\n.txt: the earlier output is read-only; it is left as it is\n");
  EXPECT_EQ(MessageLine(Error{Fault::kEmptyName}), "paraindent: the file name is empty\n");
}

}  // namespace
