/*
 * Keeps one constant row per encoding, looked up by TableOf, and turns a user's label into an
 * encoding with EncodingFromLabel. TableOf indexes the array by the enum's value without
 * searching, so a compile-time check ties the array's order to the enum's. EncodingFromLabel trims
 * white space around the label, lowers its ASCII capitals and then compares it whole against a
 * fixed list, filling the caller's NamedEncoding only on a match.
 */
#include "textio/encoding.h"

#include <cstring>
#include <iterator>

namespace {

// Shift_JIS and EUC-JP carry an empty mark with bom_size 0, so StartsWithBom is false for them;
// the UTF-16 rows have two-byte units and differ in big_endian.
constexpr EncodingTable Tables[] = {
    {Encoding::kShiftJis, "shift_jis", "Shift_JIS", 1, false, {}, 0},
    {Encoding::kUtf8, "utf-8", "UTF-8", 1, false, {0xEF, 0xBB, 0xBF}, 3},
    {Encoding::kUtf16Le, "utf-16le", "UTF-16 LE", 2, false, {0xFF, 0xFE}, 2},
    {Encoding::kUtf16Be, "utf-16be", "UTF-16 BE", 2, true, {0xFE, 0xFF}, 2},
    {Encoding::kEucJp, "euc-jp", "EUC-JP", 1, false, {}, 0},
};

// TableOf finds a table by its encoding's place in the enum.
constexpr bool InTheEnumsOrder() {
  for (std::size_t i = 0; i < std::size(Tables); ++i) {
    // Row i must hold the encoding whose enum value is i; swapping two rows makes this false and
    // fails the build.
    if (static_cast<std::size_t>(Tables[i].encoding) != i) return false;
  }
  return true;
}
static_assert(InTheEnumsOrder(), "the tables must follow the order of enum Encoding");

}  // namespace

// The enum value is the row's index: kUtf16Le, value 2, reads the third row, "utf-16le".
const EncodingTable& TableOf(Encoding encoding) { return Tables[static_cast<int>(encoding)]; }

bool EncodingFromLabel(const std::string& label, NamedEncoding* named) {
  // Spaces around a label are no part of it, and case does not matter.
  std::size_t begin = 0, end = label.size();
  // Only these ASCII characters are trimmed, and only at the ends, so "utf 8" keeps its space and
  // matches no label.
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  };
  while (begin < end && space(label[begin])) ++begin;
  while (end > begin && space(label[end - 1])) --end;
  std::string lower;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = label[i];
    // Only A to Z are lowered, byte by byte, and every other byte passes unchanged: "Windows-31J"
    // becomes "windows-31j".
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // The WHATWG Encoding Standard's labels, which every browser takes, then
  // the spellings iconv's users type. The labels with no byte order in them
  // mean UTF-16 in the order its byte-order mark says.
  static constexpr struct {
    const char* label;
    Encoding encoding;
    // Set only on rows for kUtf16Le, for the labels that name no byte order.
    bool order_from_mark;
  } Labels[] = {
      {"csshiftjis", Encoding::kShiftJis, false},
      {"ms932", Encoding::kShiftJis, false},
      {"ms_kanji", Encoding::kShiftJis, false},
      {"shift-jis", Encoding::kShiftJis, false},
      {"shift_jis", Encoding::kShiftJis, false},
      {"sjis", Encoding::kShiftJis, false},
      {"windows-31j", Encoding::kShiftJis, false},
      {"x-sjis", Encoding::kShiftJis, false},
      {"cseucpkdfmtjapanese", Encoding::kEucJp, false},
      {"euc-jp", Encoding::kEucJp, false},
      {"x-euc-jp", Encoding::kEucJp, false},
      {"unicode-1-1-utf-8", Encoding::kUtf8, false},
      {"unicode11utf8", Encoding::kUtf8, false},
      {"unicode20utf8", Encoding::kUtf8, false},
      {"utf-8", Encoding::kUtf8, false},
      {"utf8", Encoding::kUtf8, false},
      {"x-unicode20utf8", Encoding::kUtf8, false},
      {"unicodefffe", Encoding::kUtf16Be, false},
      {"utf-16be", Encoding::kUtf16Be, false},
      {"unicodefeff", Encoding::kUtf16Le, false},
      {"utf-16le", Encoding::kUtf16Le, false},
      {"csunicode", Encoding::kUtf16Le, true},
      {"iso-10646-ucs-2", Encoding::kUtf16Le, true},
      {"ucs-2", Encoding::kUtf16Le, true},
      {"unicode", Encoding::kUtf16Le, true},
      {"utf-16", Encoding::kUtf16Le, true},
      {"cp932", Encoding::kShiftJis, false},
      {"eucjp", Encoding::kEucJp, false},
      {"euc_jp", Encoding::kEucJp, false},
      {"utf16le", Encoding::kUtf16Le, false},
      {"utf16be", Encoding::kUtf16Be, false},
      {"utf16", Encoding::kUtf16Le, true},
  };
  // An empty or all-space label trims to "" and matches no row, so the result is false and *named
  // is left as it was.
  for (const auto& entry : Labels) {
    if (lower == entry.label) {
      *named = NamedEncoding{entry.encoding, entry.order_from_mark};
      return true;
    }
  }
  return false;
}
