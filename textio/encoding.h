#ifndef PARAINDENT_TEXTIO_ENCODING_H_
#define PARAINDENT_TEXTIO_ENCODING_H_

#include <cstddef>
#include <string>

/// The encodings a manuscript may come in. The output is always in the
/// input's own encoding: nothing is ever transcoded.
enum class Encoding { kShiftJis, kUtf8, kUtf16Le, kUtf16Be, kEucJp };

/// The paragraph indent in Shift_JIS: IDEOGRAPHIC SPACE (U+3000). The other
/// encodings' indents are in their EncodingTable.
inline constexpr unsigned char IndentMark[2] = {0x81, 0x40};

/// The Shift_JIS opening marks: lines that open with one of these keep their
/// place. Tested in this order.
inline constexpr unsigned char OpeningMarks[4][2] = {
    {0x81, 0x40},  // IDEOGRAPHIC SPACE, U+3000
    {0x81, 0x75},  // LEFT CORNER BRACKET, U+300C
    {0x81, 0x69},  // FULLWIDTH LEFT PARENTHESIS, U+FF08
    {0x81, 0x77},  // LEFT WHITE CORNER BRACKET, U+300E
};

/// Room for the longest mark of any encoding (three bytes, in UTF-8), and a
/// byte to spare so that a mark can be copied as one four-byte word.
constexpr std::size_t kMaxMarkSize = 4;

/// What the paragraph rules and the line files need to know of an encoding.
struct EncodingTable {
  Encoding encoding;
  /// The name --encoding takes and messages show.
  const char* name;
  /// Bytes in one code unit: 1, or 2 for UTF-16. Line ends, the end mark and
  /// the piece boundaries are found in whole units.
  std::size_t unit;
  /// Bytes in the indent and in each opening mark (all of one size).
  std::size_t mark_size;
  /// The paragraph indent: IDEOGRAPHIC SPACE, U+3000.
  unsigned char indent[3];
  /// Lines that open with one of these keep their place: an existing indent,
  /// and the opening brackets of dialogue and asides. Tested in this order:
  /// U+3000, U+300C, U+FF08, U+300E.
  unsigned char marks[4][3];
  /// The byte-order mark that may head a file; bom_size 0 when there is none.
  unsigned char bom[3];
  std::size_t bom_size;
};

const EncodingTable& TableOf(Encoding encoding);

/// Reads an --encoding name: "shift_jis" (or "sjis", "cp932"), "utf-8",
/// "utf-16le", "utf-16be", "euc-jp", in any case. False for any other name.
bool EncodingFromName(const std::string& name, Encoding* encoding);

/// The names EncodingFromName takes, for usage and help texts.
inline constexpr char kEncodingNames[] = "shift_jis, utf-8, utf-16le, utf-16be, euc-jp";

/// How much of an input's head decides between UTF-8 and Shift_JIS.
constexpr std::size_t kDetectionWindow = 65536;

/// What the head of an input says.
struct Detection {
  /// False for UTF-32, which is refused.
  bool usable = true;
  Encoding encoding = Encoding::kShiftJis;
  /// Bytes of a byte-order mark at the head: written first, as they are, and
  /// the rules start after them.
  std::size_t bom_size = 0;
};

/// Decides the encoding from the first bytes of an input. `head` holds the
/// first `size` bytes: at least kDetectionWindow + 1 of them, or the whole
/// input when `whole` says it is shorter. Only the bytes decide; nothing else.
Detection DetectEncoding(const unsigned char* head, std::size_t size, bool whole);

/// The same for an encoding the user named: only a byte-order mark of that
/// very encoding is taken for one.
Detection NamedEncoding(Encoding encoding, const unsigned char* head, std::size_t size);

/// True when `bytes` are well-formed UTF-8, as the Unicode standard defines
/// it, and hold at least one character of three or four bytes. A sequence cut
/// off by the end counts as well-formed when `more_follows`.
bool LooksLikeUtf8(const unsigned char* bytes, std::size_t size, bool more_follows);

#endif  // PARAINDENT_TEXTIO_ENCODING_H_
