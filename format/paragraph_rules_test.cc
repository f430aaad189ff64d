#include "format/paragraph_rules.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"

namespace {

/// The rules' decision on a piece written as the reader's input: a LF unit
/// at its end is its line end.
LineAction Decide(Encoding encoding, const std::string& piece, bool continues_line = false) {
  const LineRules rules(encoding);
  unsigned char lf[MaxCharacterSize];
  const std::string line_end(reinterpret_cast<const char*>(lf), EncodeCharacter(0x0A, encoding, lf));
  const bool ends_line = piece.size() >= line_end.size() &&
                         piece.compare(piece.size() - line_end.size(), line_end.size(), line_end) == 0;
  // A piece may be read past its end, as in the reader's buffer.
  unsigned char buffer[LineBufferSize + ReadSlack] = {};
  std::memcpy(buffer, piece.data(), piece.size());
  return DecidePiece(rules, LinePiece{buffer, piece.size() - (ends_line ? line_end.size() : 0),
                                      ends_line, continues_line});
}

constexpr LineAction Drop = LineAction::kDrop, Keep = LineAction::kKeep,
                     Indent = LineAction::kIndent;

TEST(ParagraphRules, TheSameRulesInEveryEncoding) {
  struct Case {
    std::u16string piece;  // as the reader hands it over: LF is the line end
    LineAction action;
  } cases[] = {
      {u"\n", Drop},
      {u"abc\n", Indent},
      {u"「あ」\n", Keep},
      {u"『あ』\n", Keep},
      {u"（あ）\n", Keep},
      {u"　あ\n", Keep},       // already indented
      {u"　　x\n", Keep},      // indented twice
      {u"　\n", Keep},         // an ideographic space alone
      {u"」あ\n", Indent},     // a closing bracket is no mark
      {u"）x\n", Indent},
      {u"』x\n", Indent},
      {u"(x)\n", Indent},      // nor is an ASCII parenthesis
      {u"  \n", Indent},       // spaces make a line that is not empty
      {u"\t\n", Indent},
      {u"\r\n", Indent},       // so does a lone CR
      {u"abc", Indent},        // the last line, with no line end
      {u"漢", Indent},
      {std::u16string(u"\0x\n", 3), Indent},
      {std::u16string(u"\0\n", 2), Indent},
  };
  for (Encoding encoding : AllEncodings) {
    for (const auto& c : cases) {
      const std::string piece = Encode(c.piece, encoding);
      EXPECT_EQ(Decide(encoding, piece), c.action)
          << TableOf(encoding).name << ", piece of " << piece.size() << " bytes";
      // What carries on a line begun in an earlier piece is written as it is.
      EXPECT_EQ(Decide(encoding, piece, true), Keep) << TableOf(encoding).name;
    }
  }
}

TEST(ParagraphRules, MarksAreTheFourOpeningsOnly) {
  // Every sequence that differs from a mark in its last byte only, in each
  // encoding: two-byte marks, and three-byte ones in UTF-8.
  for (Encoding encoding : AllEncodings) {
    const EncodingTable& table = TableOf(encoding);
    std::vector<std::string> marks;
    for (char32_t mark : OpeningMarks) {
      unsigned char bytes[MaxCharacterSize];
      marks.emplace_back(reinterpret_cast<const char*>(bytes), EncodeCharacter(mark, encoding, bytes));
    }
    for (const std::string& mark : marks) {
      for (int last = 0; last < 256; ++last) {
        std::string piece = mark;
        piece.back() = static_cast<char>(last);
        bool is_mark = false;
        for (const std::string& other : marks) is_mark |= piece == other;
        EXPECT_EQ(Decide(encoding, piece + std::string(table.unit, '\0')), is_mark ? Keep : Indent)
            << table.name << ", last byte 0x" << std::hex << last;
        // A mark cut short at the end of the input is no mark.
        EXPECT_EQ(Decide(encoding, piece.substr(0, mark.size() - 1)), Indent) << table.name;
      }
    }
  }
  // The Shift_JIS marks are the bytes the JIS tables give.
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x40x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x75x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x69x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x77x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x40\x81x\n"), Indent);  // a mark's bytes reversed
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81"), Indent);        // one byte at the end
}

TEST(ParagraphRules, TheEmptyLineIsTheLfUnitAlone) {
  EXPECT_EQ(Decide(Encoding::kUtf16Le, std::string("\n\0", 2)), Drop);
  EXPECT_EQ(Decide(Encoding::kUtf16Le, std::string("\0\n", 2)), Indent);  // U+0A00
  EXPECT_EQ(Decide(Encoding::kUtf16Be, std::string("\0\n", 2)), Drop);
  EXPECT_EQ(Decide(Encoding::kUtf16Be, std::string("\n\0", 2)), Indent);
  EXPECT_EQ(Decide(Encoding::kUtf8, "\n"), Drop);
  EXPECT_EQ(Decide(Encoding::kShiftJis, std::string("\n\0", 2)), Indent);
}

}  // namespace
