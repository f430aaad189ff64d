#include "format/paragraph_rules.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/encode.h"

namespace {

LineAction Decide(Encoding encoding, const std::string& piece, bool continues_line = false) {
  const LineRules rules(TableOf(encoding));
  // A piece may be read past its end, as in the reader's buffer.
  unsigned char buffer[LineBufferSize] = {};
  std::memcpy(buffer, piece.data(), piece.size());
  return DecidePiece(rules, LinePiece{buffer, piece.size(), continues_line});
}

constexpr LineAction kDrop = LineAction::kDrop, kKeep = LineAction::kKeep,
                     kIndent = LineAction::kIndent;

TEST(ParagraphRules, TheSameRulesInEveryEncoding) {
  struct Case {
    std::u16string piece;  // as the reader hands it over: LF is the line end
    LineAction action;
  } cases[] = {
      {u"\n", kDrop},
      {u"abc\n", kIndent},
      {u"「あ」\n", kKeep},
      {u"『あ』\n", kKeep},
      {u"（あ）\n", kKeep},
      {u"　あ\n", kKeep},       // already indented
      {u"　　x\n", kKeep},      // indented twice
      {u"　\n", kKeep},         // an ideographic space alone
      {u"」あ\n", kIndent},     // a closing bracket is no mark
      {u"）x\n", kIndent},
      {u"』x\n", kIndent},
      {u"(x)\n", kIndent},      // nor is an ASCII parenthesis
      {u"  \n", kIndent},       // spaces make a line that is not empty
      {u"\t\n", kIndent},
      {u"\r\n", kIndent},       // so does a lone CR
      {u"abc", kIndent},        // the last line, with no line end
      {u"漢", kIndent},
      {std::u16string(u"\0x\n", 3), kIndent},
      {std::u16string(u"\0\n", 2), kIndent},
  };
  for (Encoding encoding : kAllEncodings) {
    for (const auto& c : cases) {
      const std::string piece = Encode(c.piece, encoding);
      EXPECT_EQ(Decide(encoding, piece), c.action)
          << TableOf(encoding).name << ", piece of " << piece.size() << " bytes";
      // What carries on a line begun in an earlier piece is written as it is.
      EXPECT_EQ(Decide(encoding, piece, true), kKeep) << TableOf(encoding).name;
    }
  }
}

TEST(ParagraphRules, MarksAreTheFourOpeningsOnly) {
  // Every two-byte sequence that opens with a mark's first byte, in each
  // encoding of two-byte marks; three-byte marks in UTF-8.
  for (Encoding encoding : kAllEncodings) {
    const EncodingTable& table = TableOf(encoding);
    for (const auto& mark : table.marks) {
      for (int last = 0; last < 256; ++last) {
        std::string piece(reinterpret_cast<const char*>(mark), table.mark_size);
        piece.back() = static_cast<char>(last);
        bool is_mark = false;
        for (const auto& other : table.marks)
          is_mark |= std::memcmp(piece.data(), other, table.mark_size) == 0;
        EXPECT_EQ(Decide(encoding, piece + std::string(table.unit, '\0')),
                  is_mark ? kKeep : kIndent)
            << table.name << ", last byte 0x" << std::hex << last;
        // A mark cut short at the end of the input is no mark.
        EXPECT_EQ(Decide(encoding, piece.substr(0, table.mark_size - 1)), kIndent) << table.name;
      }
    }
  }
  // The Shift_JIS marks are the bytes the names say.
  EXPECT_EQ(std::memcmp(TableOf(Encoding::kShiftJis).indent, IndentMark, 2), 0);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x40\x81x\n"), kIndent);  // a mark's bytes reversed
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81"), kIndent);        // one byte at the end
}

TEST(ParagraphRules, TheEmptyLineIsTheLfUnitAlone) {
  EXPECT_EQ(Decide(Encoding::kUtf16Le, std::string("\n\0", 2)), kDrop);
  EXPECT_EQ(Decide(Encoding::kUtf16Le, std::string("\0\n", 2)), kIndent);  // U+0A00
  EXPECT_EQ(Decide(Encoding::kUtf16Be, std::string("\0\n", 2)), kDrop);
  EXPECT_EQ(Decide(Encoding::kUtf16Be, std::string("\n\0", 2)), kIndent);
  EXPECT_EQ(Decide(Encoding::kUtf8, "\n"), kDrop);
  EXPECT_EQ(Decide(Encoding::kShiftJis, std::string("\n\0", 2)), kIndent);
}

}  // namespace
