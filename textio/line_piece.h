#ifndef PARAINDENT_TEXTIO_LINE_PIECE_H_
#define PARAINDENT_TEXTIO_LINE_PIECE_H_

#include <cstddef>
#include <cstring>

/// The size of a line piece with a NUL after it: a line is handed from the
/// reader, through the paragraph rules, to the writer in pieces of up to
/// 1,023 bytes.
constexpr std::size_t LineBufferSize = 1024;

/// The most text one piece holds; a longer line arrives as several pieces.
constexpr std::size_t MaxPieceSize = LineBufferSize - 1;

/// How many bytes past a piece's last byte, or past the end of what a
/// buffer holds, the hot loop may read, and the writer may write past its
/// buffer's last byte: both the reader's and the writer's buffers end with
/// this much room to spare. Each place that relies on it says so with a
/// static_assert.
constexpr std::size_t ReadSlack = 64;

/// Most lines are short. They are copied in whole blocks of this size,
/// which saves a library call per line; such a copy reads and writes past
/// the line's end, into the slack.
constexpr std::size_t ShortLine = 64;
static_assert(ShortLine <= ReadSlack);

/// Copies ShortLine bytes, as four 16-byte moves. (A plain memcpy of 64
/// bytes becomes a slow string instruction with some compilers.)
inline void CopyShortLine(unsigned char* to, const unsigned char* from) {
  unsigned char block[ShortLine];
  std::memcpy(block, from, 16);
  std::memcpy(block + 16, from + 16, 16);
  std::memcpy(block + 32, from + 32, 16);
  std::memcpy(block + 48, from + 48, 16);
  std::memcpy(to, block, 16);
  std::memcpy(to + 16, block + 16, 16);
  std::memcpy(to + 32, block + 32, 16);
  std::memcpy(to + 48, block + 48, 16);
}

/// A line piece as the reader hands it out: where its text lies, how many
/// bytes, and where it stands in its line. The text stays in the reader's own
/// buffer until the next piece is read, so each byte of the input is copied
/// once on its way to the output, not twice; the line end (LF, or CR LF, as
/// one) is not part of it but said by `ends_line`. A piece holds at most
/// MaxPieceSize bytes, counting a line end as one unit. ReadSlack bytes past
/// its text may be read. The size is explicit because a piece may hold NUL
/// bytes.
struct LinePiece {
  const unsigned char* bytes = nullptr;
  /// Bytes of text, without the line end; 0 for a line end alone.
  std::size_t size = 0;
  /// True when a line end follows the text: the line ends with this piece.
  bool ends_line = false;
  /// True when an earlier piece began this line and this piece carries it on.
  bool continues_line = false;
};

#endif  // PARAINDENT_TEXTIO_LINE_PIECE_H_
