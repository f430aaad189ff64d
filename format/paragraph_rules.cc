#include "format/paragraph_rules.h"

#include "textio/text_line_writer.h"

bool IsBlankLine(const unsigned char* piece, std::size_t size) {
  return size == 1 && piece[0] == 0x0A;
}

bool HasOpeningMark(const unsigned char* piece, std::size_t size) {
  if (size < 2) return false;
  for (const auto& mark : OpeningMarks) {
    if (piece[0] == mark[0] && piece[1] == mark[1]) return true;
  }
  return false;
}

void FormatPiece(const unsigned char* piece, const LinePiece& info, TextLineWriter* writer) {
  // The head of a line decides its indent once; what follows in later pieces
  // of the same line is written as it is, so no mark lands inside a line, and
  // a line end arriving as a piece of its own is not taken for an empty line.
  if (!info.continues_line) {
    if (IsBlankLine(piece, info.size)) return;
    if (!HasOpeningMark(piece, info.size)) writer->WriteBytes(IndentMark, sizeof IndentMark);
  }
  writer->WriteBytes(piece, info.size);
}
