#ifndef PARAINDENT_TEXTIO_JIS_SYMBOLS_H_
#define PARAINDENT_TEXTIO_JIS_SYMBOLS_H_

#include <cstddef>

#include "textio/encoding.h"

/// One character's bytes in one encoding: 1 to 4 of them.
struct SymbolBytes {
  unsigned char bytes[4] = {};
  std::size_t size = 0;
};

/// The bytes of the Unicode character `code` in `encoding`, so that
/// punctuation and symbols given in one encoding can be looked for in a text
/// of another. UTF-8 and UTF-16 hold every character. Shift_JIS is read as
/// Windows' code page 932 and EUC-JP as eucJP-ms, the two that agree with each
/// other; both hold ASCII and the symbols of a table taken from them: JIS X
/// 0208 rows 1 to 8 (punctuation, symbols, fullwidth digits and letters,
/// kana, Greek, Cyrillic, box drawing), the NEC special characters of row 13
/// (〝 〟 ① № ℡ …), the IBM extension's few symbols (ⅰ ￤ ＇ ＂ …) and the
/// halfwidth katakana. A character's twin (see SymbolTwin) gives the same
/// bytes there.
/// False when `encoding` cannot hold `code`; also for a kanji in Shift_JIS or
/// EUC-JP, which the table leaves out, and for what is not a character at all
/// (a surrogate, or past U+10FFFF).
bool EncodeSymbol(char32_t code, Encoding encoding, SymbolBytes* out);

/// The other character of a pair that Shift_JIS and EUC-JP texts hold as one
/// code, because code page 932 and the JIS mappings chose different
/// characters for it (U+2014 and U+2015, U+301C and U+FF5E, U+2016 and U+2225,
/// U+2212 and U+FF0D, U+00A2 and U+FFE0, U+00A3 and U+FFE1, U+00A6 and U+FFE4,
/// U+00AC and U+FFE2); `code` itself when it has no twin. A text in UTF-8 or
/// UTF-16 converted from one of those may hold either, so a match there tries
/// both.
char32_t SymbolTwin(char32_t code);

#endif  // PARAINDENT_TEXTIO_JIS_SYMBOLS_H_
