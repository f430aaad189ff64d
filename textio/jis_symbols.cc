/*
 * Turns one Unicode character into its bytes in a chosen encoding. UTF-8 and UTF-16 are computed
 * directly. Shift_JIS and EUC-JP are looked up by binary search in a code-sorted symbol table,
 * whose order is checked when compiling. SymbolTwin scans a separate list of paired characters in
 * either direction.
 */
#include "textio/jis_symbols.h"

#include <algorithm>
#include <cstdint>

#include "textio/utf8.h"

namespace {

// One table row: a character and its code in each legacy encoding, each held as a single number
// that PutCode splits into bytes.
struct JisSymbol {
  char32_t code;
  std::uint16_t shift_jis;
  std::uint32_t euc_jp;
};

struct JisTwin {
  char32_t first, second;
};

#include "textio/jis_symbols_table.inc"

constexpr bool InCodeOrder() {
  for (std::size_t i = 1; i < std::size(JisSymbols); ++i)
    if (JisSymbols[i - 1].code >= JisSymbols[i].code) return false;
  return true;
}
// Uses >=, so a duplicate code also fails the build.
static_assert(InCodeOrder(), "the symbols must be sorted for the binary search");

const JisSymbol* FindSymbol(char32_t code) {
  const auto* end = std::end(JisSymbols);
  const auto* found = std::lower_bound(
      std::begin(JisSymbols), end, code,
      [](const JisSymbol& symbol, char32_t wanted) { return symbol.code < wanted; });
  // lower_bound yields the first row not below `code`; null when that is past the end or a
  // different character.
  return found != end && found->code == code ? found : nullptr;
}

/// Writes `value`'s bytes, most significant first, without its leading zero
/// bytes: the table writes each code as one number.
void PutCode(std::uint32_t value, SymbolBytes* out) {
  // Example: 0x8140 drops from top 3 to top 1, writing 81 40; 0x8FF3F3 writes 8F F3 F3; 0 still
  // writes one zero byte.
  int top = 3;
  while (top > 0 && (value >> (8 * top)) == 0) --top;
  out->size = 0;
  for (int i = top; i >= 0; --i)
    out->bytes[out->size++] = static_cast<unsigned char>(value >> (8 * i));
}

void PutUtf16(char32_t code, bool big_endian, SymbolBytes* out) {
  auto put_unit = [&](std::uint32_t unit) {
    const auto high = static_cast<unsigned char>(unit >> 8), low = static_cast<unsigned char>(unit);
    out->bytes[out->size++] = big_endian ? high : low;
    out->bytes[out->size++] = big_endian ? low : high;
  };
  out->size = 0;
  if (code < 0x10000) {
    put_unit(code);
  } else {
    // Example: U+1F600 minus 0x10000 is 0xF600, giving units D83D and DE00.
    put_unit(0xD800 + ((code - 0x10000) >> 10));
    put_unit(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
}

void PutUtf8(char32_t code, SymbolBytes* out) { out->size = EncodeUtf8(code, out->bytes); }

}  // namespace

bool EncodeSymbol(char32_t code, Encoding encoding, SymbolBytes* out) {
  *out = SymbolBytes{};
  // Checked before the switch, so no encoding ever writes a surrogate or a code past U+10FFFF.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
  switch (encoding) {
    case Encoding::kUtf8:
      PutUtf8(code, out);
      return true;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      PutUtf16(code, encoding == Encoding::kUtf16Be, out);
      return true;
    case Encoding::kShiftJis:
    case Encoding::kEucJp: {
      // Code page 932 and eucJP-ms hold ASCII as it is, 5C and 7E included.
      if (code < 0x80) {
        PutCode(code, out);
        return true;
      }
      const JisSymbol* symbol = FindSymbol(code);
      if (symbol == nullptr) return false;
      PutCode(encoding == Encoding::kShiftJis ? symbol->shift_jis : symbol->euc_jp, out);
      return true;
    }
  }
  // Reached only for an Encoding value that no case names.
  return false;
}

char32_t SymbolTwin(char32_t code) {
  // Either member of a pair matches, so one entry serves both directions.
  for (const JisTwin& twin : JisTwins) {
    if (twin.first == code) return twin.second;
    if (twin.second == code) return twin.first;
  }
  return code;
}
