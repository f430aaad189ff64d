#include "textio/encoding.h"

#include <cstring>

namespace {

constexpr EncodingTable Tables[] = {
    {Encoding::kShiftJis, "shift_jis", 1, false, {}, 0},
    {Encoding::kUtf8, "utf-8", 1, false, {0xEF, 0xBB, 0xBF}, 3},
    {Encoding::kUtf16Le, "utf-16le", 2, false, {0xFF, 0xFE}, 2},
    {Encoding::kUtf16Be, "utf-16be", 2, true, {0xFE, 0xFF}, 2},
    {Encoding::kEucJp, "euc-jp", 1, false, {}, 0},
};

bool StartsWith(const unsigned char* head, std::size_t size, const unsigned char* mark,
                std::size_t mark_size) {
  return mark_size > 0 && size >= mark_size && std::memcmp(head, mark, mark_size) == 0;
}

/// Bytes of the well-formed UTF-8 sequence that starts at `bytes`, as in the
/// Unicode standard's table of well-formed byte sequences; 0 when it is
/// ill-formed, and -1 when it is a well-formed beginning cut off by the end.
int SequenceSize(const unsigned char* bytes, std::size_t size) {
  const unsigned char lead = bytes[0];
  int length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // a trail byte, or an overlong two-byte form
  if (lead < 0xE0) {
    length = 2;
  } else if (lead < 0xF0) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead < 0xF5) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF above
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= size) return -1;
    const unsigned char byte = bytes[i];
    if (i == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) return 0;
  }
  return length;
}

}  // namespace

const EncodingTable& TableOf(Encoding encoding) {
  return Tables[static_cast<int>(encoding)];
}

bool EncodingFromName(const std::string& name, Encoding* encoding) {
  std::string lower;
  for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  static constexpr struct {
    const char* name;
    Encoding encoding;
  } Names[] = {
      {"shift_jis", Encoding::kShiftJis}, {"sjis", Encoding::kShiftJis},
      {"cp932", Encoding::kShiftJis},     {"utf-8", Encoding::kUtf8},
      {"utf-16le", Encoding::kUtf16Le},   {"utf-16be", Encoding::kUtf16Be},
      {"euc-jp", Encoding::kEucJp},
  };
  for (const auto& entry : Names) {
    if (lower == entry.name) {
      *encoding = entry.encoding;
      return true;
    }
  }
  return false;
}

bool LooksLikeUtf8(const unsigned char* bytes, std::size_t size, bool more_follows) {
  bool wide = false;  // seen a character of three or four bytes
  std::size_t at = 0;
  while (at < size) {
    // Runs of ASCII, eight bytes at a look.
    while (at + 8 <= size) {
      std::uint64_t block;
      std::memcpy(&block, bytes + at, 8);
      if (block & 0x8080808080808080ULL) break;
      at += 8;
    }
    if (at >= size) break;
    const int length = SequenceSize(bytes + at, size - at);
    // Cut off by the end: a character still, when the input goes on.
    if (length < 0) return more_follows && (wide || bytes[at] >= 0xE0);
    if (length == 0) return false;
    if (length >= 3) wide = true;
    at += static_cast<std::size_t>(length);
  }
  return wide;
}

Detection DetectEncoding(const unsigned char* head, std::size_t size, bool whole) {
  static constexpr unsigned char Utf32LeMark[] = {0xFF, 0xFE, 0x00, 0x00};
  static constexpr unsigned char Utf32BeMark[] = {0x00, 0x00, 0xFE, 0xFF};
  Detection detection;
  if (StartsWith(head, size, Utf32LeMark, 4) || StartsWith(head, size, Utf32BeMark, 4)) {
    detection.usable = false;
    return detection;
  }
  for (Encoding encoding : {Encoding::kUtf16Le, Encoding::kUtf16Be, Encoding::kUtf8}) {
    const EncodingTable& table = TableOf(encoding);
    if (StartsWith(head, size, table.bom, table.bom_size)) {
      detection.encoding = encoding;
      detection.bom_size = table.bom_size;
      return detection;
    }
  }
  // The window: the text's first DetectionWindow bytes, fewer when the
  // text, which ends at the first end mark, is shorter. A sequence it cuts
  // off is well-formed only if the text goes on past it. The head holds one
  // byte more than the window, so an end mark right after it is seen.
  std::size_t text = size;
  bool whole_text = whole;
  if (const void* end = std::memchr(head, EndOfText, size)) {
    text = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - head);
    whole_text = true;
  }
  const std::size_t window = text < DetectionWindow ? text : DetectionWindow;
  const bool more_follows = text > window || !whole_text;
  if (LooksLikeUtf8(head, window, more_follows)) detection.encoding = Encoding::kUtf8;
  return detection;
}

Detection NamedEncoding(Encoding encoding, const unsigned char* head, std::size_t size) {
  const EncodingTable& table = TableOf(encoding);
  Detection detection;
  detection.encoding = encoding;
  if (StartsWith(head, size, table.bom, table.bom_size)) detection.bom_size = table.bom_size;
  return detection;
}
