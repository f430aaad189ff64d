#ifndef PARAINDENT_TEXTIO_CODEC_H_
#define PARAINDENT_TEXTIO_CODEC_H_

#include <cstddef>

#include "textio/encoding.h"

// A text's characters in each encoding, to and from Unicode, for a copy
// written in another encoding than its input's. Shift_JIS is code page 932
// and EUC-JP is eucJP-ms, as the symbols' table has them (textio/jis_symbols.h);
// their tables are generated from glibc's iconv by tools/make_jis_codec.py.
// Nothing here replaces a character: what has no form is refused.

/// What DecodeCharacters read.
struct Decoded {
  /// Bytes read, all of whole characters.
  std::size_t used = 0;
  /// Characters written.
  std::size_t count = 0;
  /// The bytes at `used` begin no character of the encoding (a code with no
  /// character, a byte that cannot start one, a lone surrogate, or a cut
  /// character at the end of the text).
  bool ill_formed = false;
};

/// Reads the characters that `size` bytes in `encoding` begin with into
/// `out`, which has room for `size` of them. A character cut by the end of
/// the bytes is left unread when `at_end` is false (at most
/// MaxCharacterSize - 1 bytes), and is ill-formed when it is true. Stops at
/// the first ill-formed sequence.
Decoded DecodeCharacters(Encoding encoding, const unsigned char* bytes, std::size_t size,
                         bool at_end, char32_t* out);

/// What EncodeCharacters wrote.
struct Encoded {
  /// Bytes written.
  std::size_t size = 0;
  /// Characters written; fewer than asked when the next has no form in the
  /// encoding.
  std::size_t count = 0;
};

/// Writes `count` characters in `encoding` at `out`, which has room for
/// MaxCharacterSize bytes each, up to the first that the encoding cannot
/// hold: a character past the Basic Multilingual Plane, a surrogate, or one
/// that code page 932 (or eucJP-ms) lacks. UTF-8 and UTF-16 hold every
/// character but a surrogate. NUL (U+0000), which a UTF-16 text may hold,
/// has no form in the three byte encodings: a NUL byte makes a file that is
/// not text, as the program reads it.
Encoded EncodeCharacters(Encoding encoding, const char32_t* characters, std::size_t count,
                         unsigned char* out);

/// What TranscodeCharacters did.
struct Transcoded {
  /// Bytes read, all of whole characters, and bytes written.
  std::size_t used = 0;
  std::size_t size = 0;
  /// Characters read and written.
  std::size_t count = 0;
  /// It stopped at bytes that are no character (as DecodeCharacters says),
  /// or at a character the target lacks, `code`.
  bool ill_formed = false;
  bool no_form = false;
  char32_t code = 0;
};

/// DecodeCharacters and EncodeCharacters in one pass, with no characters
/// between them: the `size` bytes in `from` written in `to` at `out`, which
/// has room for MaxCharacterSize bytes for each byte read. Stops where either
/// would, but for a NUL byte between two byte encodings, which is copied as
/// it is, as the text's own bytes are (only past the head that the encoding
/// was chosen on may a text hold one).
Transcoded TranscodeCharacters(Encoding from, Encoding to, const unsigned char* bytes,
                               std::size_t size, bool at_end, unsigned char* out);

/// Whether `encoding` holds `code`, as EncodeCharacters writes it.
bool HasForm(Encoding encoding, char32_t code);

#endif  // PARAINDENT_TEXTIO_CODEC_H_
