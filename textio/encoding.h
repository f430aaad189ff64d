#ifndef PARAINDENT_TEXTIO_ENCODING_H_
#define PARAINDENT_TEXTIO_ENCODING_H_

#include <cstddef>
#include <string>

/// The encodings a manuscript may come in. The output is always in the
/// input's own encoding: nothing is ever transcoded.
enum class Encoding { kShiftJis, kUtf8, kUtf16Le, kUtf16Be, kEucJp };

/// The end-of-file mark of old text files: nothing after it is text. A byte,
/// or a 16-bit unit in UTF-16.
constexpr unsigned char EndOfText = 0x1A;

/// The most bytes one character takes in any of the encodings.
constexpr std::size_t MaxCharacterSize = 4;

/// What the reader, the writer and the rules need to know of an encoding.
struct EncodingTable {
  Encoding encoding;
  /// The name --encoding takes and messages show.
  const char* name;
  /// Bytes in one code unit: 1, or 2 for UTF-16. Line ends, the end mark and
  /// the piece boundaries are found in whole units.
  std::size_t unit;
  /// For units of two bytes: most significant byte first.
  bool big_endian;
  /// The byte-order mark that may head a file; bom_size 0 when there is none.
  unsigned char bom[3];
  std::size_t bom_size;
};

const EncodingTable& TableOf(Encoding encoding);

/// Reads an --encoding name: "shift_jis" (or "sjis", "cp932"), "utf-8",
/// "utf-16le", "utf-16be", "euc-jp", in any case. False for any other name.
bool EncodingFromName(const std::string& name, Encoding* encoding);

/// The names EncodingFromName takes, for usage and help texts.
inline constexpr char EncodingNames[] = "shift_jis, utf-8, utf-16le, utf-16be, euc-jp";

/// How much of an input's head decides between UTF-8 and Shift_JIS.
constexpr std::size_t DetectionWindow = 65536;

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
/// first `size` bytes: at least DetectionWindow + 1 of them, or the whole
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
