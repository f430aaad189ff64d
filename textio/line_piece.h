#ifndef PARAINDENT_TEXTIO_LINE_PIECE_H_
#define PARAINDENT_TEXTIO_LINE_PIECE_H_

#include <cstddef>
#include <cstring>

/// The size of the one buffer that carries each line piece from the reader,
/// through the paragraph rules, to the writer: up to 1,023 bytes of text and a NUL.
constexpr std::size_t LineBufferSize = 1024;

/// The most text one piece holds; a longer line arrives as several pieces.
constexpr std::size_t kMaxPieceSize = LineBufferSize - 1;

/// Most lines are short. The reader and writer copy them in whole blocks of
/// this size, which saves a library call per line; such a copy may read and
/// write past the line's end, never past a buffer's end.
constexpr std::size_t kShortLine = 64;
static_assert(kShortLine <= LineBufferSize);

/// Copies kShortLine bytes, as four 16-byte moves. (A plain memcpy of 64
/// bytes becomes a slow string instruction with some compilers.)
inline void CopyShortLine(unsigned char* to, const unsigned char* from) {
  unsigned char block[kShortLine];
  std::memcpy(block, from, 16);
  std::memcpy(block + 16, from + 16, 16);
  std::memcpy(block + 32, from + 32, 16);
  std::memcpy(block + 48, from + 48, 16);
  std::memcpy(to, block, 16);
  std::memcpy(to + 16, block + 16, 16);
  std::memcpy(to + 32, block + 32, 16);
  std::memcpy(to + 48, block + 48, 16);
}

/// What the reader says about the piece it put in the buffer. The size is
/// explicit because a piece may hold NUL bytes; the NUL after the text is only
/// there for readers of the buffer that want a C string.
struct LinePiece {
  std::size_t size = 0;
  /// True when an earlier piece began this line and this piece carries it on.
  bool continues_line = false;
};

#endif  // PARAINDENT_TEXTIO_LINE_PIECE_H_
