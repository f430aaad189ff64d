#include "format/paragraph_rules.h"

#include <array>

#include "textio/text_line_writer.h"

bool IsBlankLine(const unsigned char* piece, std::size_t size) {
  return size == 1 && piece[0] == 0x0A;
}

namespace {

/// For each byte value, whether some mark starts with it. Most lines open
/// with a byte that starts none, and are told apart by that one look.
constexpr auto kStartsSomeMark = [] {
  std::array<bool, 256> starts{};
  for (const auto& mark : OpeningMarks) starts[mark[0]] = true;
  return starts;
}();

}  // namespace

bool HasOpeningMark(const unsigned char* piece, std::size_t size) {
  if (size < 2 || !kStartsSomeMark[piece[0]]) return false;
  for (const auto& mark : OpeningMarks) {
    if (piece[0] == mark[0] && piece[1] == mark[1]) return true;
  }
  return false;
}

void FormatPiece(const unsigned char (&piece)[LineBufferSize], const LinePiece& info,
                 TextLineWriter* writer) {
  // The head of a line decides its indent once; what follows in later pieces
  // of the same line is written as it is, so no mark lands inside a line, and
  // a line end arriving as a piece of its own is not taken for an empty line.
  if (!info.continues_line) {
    if (IsBlankLine(piece, info.size)) return;
    if (!HasOpeningMark(piece, info.size)) writer->WriteText(IndentMark, sizeof IndentMark);
  }
  writer->WritePiece(piece, info.size);
}
