#ifndef PARAINDENT_TEXTIO_LINE_PIECE_H_
#define PARAINDENT_TEXTIO_LINE_PIECE_H_

#include <cstddef>

/// The size of the one buffer that carries each line piece from the reader,
/// through the paragraph rules, to the writer: up to 1,023 bytes of text and a NUL.
constexpr std::size_t LineBufferSize = 1024;

/// The most text one piece holds; a longer line arrives as several pieces.
constexpr std::size_t kMaxPieceSize = LineBufferSize - 1;

/// What the reader says about the piece it put in the buffer. The size is
/// explicit because a piece may hold NUL bytes; the NUL after the text is only
/// there for readers of the buffer that want a C string.
struct LinePiece {
  std::size_t size = 0;
  /// True when an earlier piece began this line and this piece carries it on.
  bool continues_line = false;
};

#endif  // PARAINDENT_TEXTIO_LINE_PIECE_H_
