#ifndef PARAINDENT_TEXTIO_ENCODING_H_
#define PARAINDENT_TEXTIO_ENCODING_H_

#include <cstddef>
#include <cstring>
#include <string>

/// The encodings a manuscript may come in. The copy is in the input's own
/// encoding, byte for byte, unless output-encoding names another
/// (textio/codec.h).
enum class Encoding { kShiftJis, kUtf8, kUtf16Le, kUtf16Be, kEucJp };

/// The end-of-file mark of old text files: nothing after it is text. A byte,
/// or a 16-bit unit in UTF-16.
constexpr unsigned char EndOfText = 0x1A;

/// The most bytes one character takes in any of the encodings.
constexpr std::size_t MaxCharacterSize = 4;

/// What the reader, the writer and the rules need to know of an encoding.
struct EncodingTable {
  Encoding encoding;
  /// The name --encoding takes, and the page's API gives.
  const char* name;
  /// The name messages show.
  const char* display_name;
  /// Bytes in one code unit: 1, or 2 for UTF-16. Line ends, the end mark and
  /// the piece boundaries are found in whole units.
  std::size_t unit;
  /// For units of two bytes: most significant byte first.
  bool big_endian;
  /// The byte-order mark that may head a file; bom_size 0 when there is none.
  /// The one place the marks' bytes are written: whoever looks for a mark
  /// looks here.
  unsigned char bom[3];
  std::size_t bom_size;

  /// Whether the `size` bytes at `bytes` begin with this encoding's mark;
  /// false for an encoding that has none.
  bool StartsWithBom(const unsigned char* bytes, std::size_t size) const {
    return bom_size > 0 && size >= bom_size && std::memcmp(bytes, bom, bom_size) == 0;
  }
};

const EncodingTable& TableOf(Encoding encoding);

/// An encoding as the user names it: one of the five, or UTF-16 in the byte
/// order its byte-order mark says, little-endian without one (what the labels
/// that name no order mean: "utf-16", "unicode", "ucs-2").
struct NamedEncoding {
  Encoding encoding = Encoding::kShiftJis;
  bool order_from_mark = false;
  bool operator==(const NamedEncoding&) const = default;
};

/// Reads an encoding's label as browsers take it (the WHATWG Encoding
/// Standard's labels for these encodings: "shift_jis", "sjis", "ms932",
/// "windows-31j", "euc-jp", "utf-8", "utf8", "utf-16le", "utf-16", ...), in
/// any case and with spaces around it, and as iconv's users spell it
/// ("cp932", "eucjp", "euc_jp", "utf16le", "utf16be"). False for any other.
bool EncodingFromLabel(const std::string& label, NamedEncoding* named);

/// The labels messages and the help list.
inline constexpr char EncodingNames[] = "shift_jis, utf-8, utf-16, utf-16le, utf-16be, euc-jp";

/// How much of an input's head decides its encoding.
constexpr std::size_t DetectionWindow = 65536;

#endif  // PARAINDENT_TEXTIO_ENCODING_H_
