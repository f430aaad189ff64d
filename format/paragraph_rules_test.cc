#include "format/paragraph_rules.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"
#include "textio/text_line_writer.h"

namespace {

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

/// Runs the pieces through FormatPiece into a file and gives back its bytes.
std::string Format(const std::vector<LinePiece>& infos, const std::vector<std::string>& pieces) {
  ScratchDir dir;
  TextLineWriter writer;
  std::string err;
  EXPECT_TRUE(writer.Open(dir / "out", &err)) << err;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Pieces live in a line buffer, which the writer may read beyond the piece.
    unsigned char buffer[LineBufferSize] = {};
    std::memcpy(buffer, pieces[i].data(), pieces[i].size());
    FormatPiece(buffer, infos[i], &writer);
  }
  EXPECT_TRUE(writer.Close(&err)) << err;
  return ReadBytesFromFile(dir / "out");
}

std::string FormatOne(const std::string& piece) {
  return Format({LinePiece{piece.size(), false}}, {piece});
}

TEST(ParagraphRules, EachPieceOfItsOwn) {
  const std::string kIndent = "\x81\x40";
  struct Case {
    std::string piece;
    std::string written;  // CR LF because the writer stores LF that way
  } cases[] = {
      {"\n", ""},
      {"abc\n", kIndent + "abc\r\n"},
      {"\x81\x75\x82\xA0\n", "\x81\x75\x82\xA0\r\n"},  // left corner bracket
      {"\x81\x77\x82\xA0\n", "\x81\x77\x82\xA0\r\n"},  // left white corner bracket
      {"\x81\x69\x82\xA0\n", "\x81\x69\x82\xA0\r\n"},  // fullwidth left parenthesis
      {"\x81\x40\x82\xA0\n", "\x81\x40\x82\xA0\r\n"},  // already indented
      {"\x81\x40\x81\x40x\n", "\x81\x40\x81\x40x\r\n"},
      {"\x81\x76\x82\xA0\n", kIndent + "\x81\x76\x82\xA0\r\n"},  // a closing bracket
      {"\x81\x78x\n", kIndent + "\x81\x78x\r\n"},
      {"(x)\n", kIndent + "(x)\r\n"},  // ASCII parenthesis is no mark
      {"  \n", kIndent + "  \r\n"},
      {"\t\n", kIndent + "\t\r\n"},
      {"\x81\x40\n", "\x81\x40\r\n"},
      {"\r\n", kIndent + "\r\r\n"},  // a lone CR makes a line that is not empty
      {"\x81", kIndent + "\x81"},    // one byte at the end of the input
      {"abc", kIndent + "abc"},
      {std::string("\0x\n", 3), kIndent + std::string("\0x\r\n", 4)},
      {std::string("a\0b\n", 4), kIndent + std::string("a\0b\r\n", 5)},
      {"\x40\x81x\n", kIndent + "\x40\x81x\r\n"},  // the mark's bytes in the wrong order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatOne(c.piece), c.written) << "piece of " << c.piece.size() << " bytes";
  }
}

TEST(ParagraphRules, ALineInSeveralPiecesIsIndentedOnceAtItsHead) {
  std::string head(kMaxPieceSize, 'a');
  // The later pieces look like a mark, a plain line and an empty line, but
  // belong to the line begun by the first.
  std::string expected = "\x81\x40" + head + "\x81\x75z" + "xy" + "\r\n";
  EXPECT_EQ(Format({{head.size(), false}, {3, true}, {2, true}, {1, true}},
                   {head, "\x81\x75z", "xy", "\n"}),
            expected);
}

TEST(ParagraphRules, MarksAreTheFourOpeningsOnly) {
  for (int second = 0; second < 256; ++second) {
    unsigned char piece[2] = {0x81, static_cast<unsigned char>(second)};
    bool mark = second == 0x40 || second == 0x75 || second == 0x69 || second == 0x77;
    EXPECT_EQ(HasOpeningMark(piece, 2), mark) << "0x81 0x" << std::hex << second;
  }
  unsigned char one[1] = {0x81};
  EXPECT_FALSE(HasOpeningMark(one, 1));
  EXPECT_TRUE(IsBlankLine(Bytes("\n"), 1));
  EXPECT_FALSE(IsBlankLine(Bytes("\n\n"), 2));
  EXPECT_FALSE(IsBlankLine(Bytes("\r\n"), 2));
}

}  // namespace
