#ifndef PARAINDENT_TEXTIO_DETECTION_H_
#define PARAINDENT_TEXTIO_DETECTION_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "textio/encoding.h"

// What the bytes of a text with no byte-order mark say about its encoding.
// Each function here is a pure function of a window of bytes: the caller
// reads the window, finds the marks first, and decides what to print.

/// Ill-formed sequences seen in a window: how many, and where the first
/// begins (an offset from the window's start; 0 when there is none).
struct IllFormed {
  std::size_t count = 0;
  std::size_t first = 0;
};

/// Where the window that JudgeWindow takes begins: the offset of the first
/// byte of 0x80 or more in `bytes`, or `size` when all of them are ASCII.
/// ASCII reads the same in Shift_JIS, UTF-8 and EUC-JP, so it is no evidence.
std::size_t FirstNonAscii(const unsigned char* bytes, std::size_t size);

/// What JudgeWindow found.
struct Judgement {
  /// Shift_JIS, UTF-8 or EUC-JP.
  Encoding encoding = Encoding::kShiftJis;
  /// Another encoding is about as plausible (a short text, most often): the
  /// choice stands, but the user should be told how to name another.
  bool weak = false;
  /// The reading chosen holds characters that Japanese text is made of (it
  /// scored above nothing): false for a text read as Shift_JIS for want of
  /// anything better, which may then be UTF-16 with no NUL in its window.
  bool evidence = false;
  /// Ill-formed sequences in the window, read in `encoding`. A character cut
  /// by the end of the text counts here (it is ill-formed in the file), though
  /// not as evidence against the encoding.
  IllFormed ill_formed;
};

/// The soft choice among Shift_JIS (code page 932), UTF-8 and EUC-JP
/// (eucJP-ms) for a text with no byte-order mark, by how plausible the text
/// is in each: its well-formed and ill-formed sequences, and how much of it is
/// the kana, kanji and punctuation that Japanese text is made of.
///
/// `window` starts at the text's first byte of 0x80 or more (FirstNonAscii)
/// and ends where the text ends (its end-of-file mark excluded) or further on.
/// The first DetectionWindow bytes of it are judged; up to 3 bytes after them
/// only finish a character that the window's edge cuts, so pass
/// DetectionWindow + 3 bytes when the text has them. `text_ends` says that
/// the text ends with the last byte given: a character cut there is no
/// evidence against any encoding. Ties, and no evidence at all, give
/// Shift_JIS.
Judgement JudgeWindow(const unsigned char* window, std::size_t size, bool text_ends);

/// What the NUL bytes at a text's head say.
enum class NulReading {
  kNone,     // no NUL: a text in a byte encoding, as usual
  kUtf16Le,  // UTF-16 little-endian saved without a byte-order mark
  kUtf16Be,  // UTF-16 big-endian saved without a byte-order mark
  kNotText,  // NUL bytes that no text holds: a picture, an archive, a program
};

/// Reads the NUL bytes in the first DetectionWindow bytes of `head`, the
/// raw bytes of a file from its start, before an end-of-file mark cuts
/// anything and with no byte-order mark (a file with one is not asked).
/// UTF-16 of one byte order is a window whose units, read in that order, hold
/// a line end (LF or CR), no U+0000, no CR or LF byte in a unit's high half,
/// no U+FFFE or U+FFFF, and fewer control characters than line ends. NULs in
/// a unit's low half are fine: U+3000, the paragraph indent, has one. Where
/// neither order holds a line end (a one-line text, or a first line longer
/// than the window), the characters decide, as ReadUtf16ByCharacters says.
NulReading LookForNul(const unsigned char* head, std::size_t size);

/// Reads the first DetectionWindow bytes of `head`, from the text's start,
/// as UTF-16 in each byte order, for a window with no line end in it: UTF-16
/// of one order when its units there are those of a text (no U+0000, no
/// control character, no CR or LF byte in a unit's high half, no U+FFFE or
/// U+FFFF), at least a quarter of them and at least MinTextUnits are ASCII,
/// kana or ideographic punctuation, and the other order's are not. kNone
/// when neither reads so, or both do.
NulReading ReadUtf16ByCharacters(const unsigned char* head, std::size_t size);

/// The fewest units of ASCII, kana or ideographic punctuation that make a
/// window UTF-16 by its characters alone: a short word's worth.
constexpr std::size_t MinTextUnits = 4;

/// Whether the text's lines end in CR alone (as a classic Mac OS editor saves
/// them): its first DetectionWindow bytes, from its start, hold a CR and no
/// LF, counted in the encoding's own units (16-bit units in UTF-16).
bool UsesCrLineEnds(const unsigned char* text, std::size_t size, Encoding encoding);

/// Ill-formed UTF-16 in a window of a text in `encoding` (kUtf16Le or
/// kUtf16Be): the surrogates that are not in a pair. The window starts at a
/// unit's first byte; its first DetectionWindow bytes are judged, and 2 bytes
/// after them only finish a pair that the edge cuts. `text_ends` as for
/// JudgeWindow: there, a high surrogate or an odd byte at the end counts.
IllFormed CheckUtf16(const unsigned char* window, std::size_t size, Encoding encoding,
                     bool text_ends);

/// Ill-formed UTF-8 in a window of a text that is UTF-8 by its mark or by
/// name; as CheckUtf16 for the rest.
IllFormed CheckUtf8(const unsigned char* window, std::size_t size, bool text_ends);

/// The byte-order mark at the head of an input, if any.
enum class ByteOrderMark { kNone, kUtf8, kUtf16Le, kUtf16Be, kUtf32 };
ByteOrderMark FindByteOrderMark(const unsigned char* head, std::size_t size);

/// What is decided about an input before its first byte is written.
struct Detection {
  Encoding encoding = Encoding::kShiftJis;
  /// Bytes of a byte-order mark at the head: written first, as they are, and
  /// the rules start after them.
  std::size_t bom_size = 0;
  /// Lines end in CR alone (as a classic Mac OS editor saves them); a CR LF
  /// pair, or a LF, still ends one line too.
  bool cr_line_ends = false;
  // What a warning tells the user of.
  /// Another encoding was about as plausible: the choice stands, but the user
  /// is told how to name another.
  bool guessed = false;
  /// UTF-16 told by its line ends or its characters, with no byte-order mark
  /// to say so.
  bool utf16_without_mark = false;
  /// Nothing but ASCII before the text's end: Shift_JIS, as ever, with
  /// nothing to tell the encoding by; the copy's indents are in it all the same.
  bool ascii_only = false;
  /// The encoding the text reads as, when one was named (and no mark says
  /// which) and the text plainly reads as another: the copy is made as named,
  /// since the user may know better, and the user is told.
  std::optional<Encoding> reads_as;
  /// Ill-formed sequences seen in the window that decided, and the line of
  /// the first, counted from 1.
  std::size_t ill_formed = 0;
  std::uint64_t ill_formed_line = 0;
};

#endif  // PARAINDENT_TEXTIO_DETECTION_H_
