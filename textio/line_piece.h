#ifndef PARAINDENT_TEXTIO_LINE_PIECE_H_
#define PARAINDENT_TEXTIO_LINE_PIECE_H_

#include <cstddef>
#include <cstring>

/// The size of a line piece with a NUL after it: a line is handed from the
/// reader, through the paragraph rules, to the writer in pieces of up to
/// 1,023 bytes. It also bounds the output path (see OutputDirectory).
constexpr std::size_t LineBufferSize = 1024;

/// The most text one piece holds; a longer line arrives as several pieces.
constexpr std::size_t kMaxPieceSize = LineBufferSize - 1;

/// Most lines are short. The writer copies them in whole blocks of this
/// size, which saves a library call per line; such a copy may read and write
/// past the line's end, never past a buffer's end.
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

/// A line piece as the reader hands it out: where its bytes lie, how many, and
/// whether it begins a line. The bytes stay in the reader's own buffer, with
/// a CR LF pair already turned into LF, until the next piece is read; so each
/// byte of the input is copied once on its way to the output, not twice. At
/// least kShortLine bytes may be read from a piece's first byte, whatever its
/// size. The size is explicit because a piece may hold NUL bytes.
struct LinePiece {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  /// True when an earlier piece began this line and this piece carries it on.
  bool continues_line = false;
};

#endif  // PARAINDENT_TEXTIO_LINE_PIECE_H_
