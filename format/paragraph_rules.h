#ifndef PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
#define PARAINDENT_FORMAT_PARAGRAPH_RULES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/encoding.h"
#include "textio/line_piece.h"

/// The paragraph indent: IDEOGRAPHIC SPACE. Its bytes are the encoding's.
constexpr char32_t IndentMark = 0x3000;

/// Lines that open with one of these keep their place: an existing indent,
/// and the opening brackets of dialogue and asides. The closing brackets
/// are no marks.
constexpr char32_t OpeningMarks[4] = {
    0x3000,  // IDEOGRAPHIC SPACE: a line is never indented twice
    0x300C,  // LEFT CORNER BRACKET
    0xFF08,  // FULLWIDTH LEFT PARENTHESIS
    0x300E,  // LEFT WHITE CORNER BRACKET
};

/// The rules of one encoding, made ready for judging a line on its head.
struct LineRules {
  explicit LineRules(Encoding encoding);

  /// Bytes in the indent and in each opening mark (all of one size: two, or
  /// three in UTF-8).
  std::size_t mark_size;
  /// The indent, with room to be copied as one word.
  unsigned char indent[MaxCharacterSize] = {};
  /// For each byte value, whether some mark starts with it. Most lines open
  /// with a byte that starts none, and are told apart by that one look.
  std::array<bool, 256> starts_mark{};
  /// The marks as the first four bytes of a piece read as one number, with
  /// the bytes past a mark masked off: one load and a few compares a line,
  /// rather than a library call per mark.
  std::uint32_t mark_keys[4];
  std::uint32_t key_mask;
};

/// The first four bytes of a piece as one number, in memory order.
inline std::uint32_t HeadKey(const unsigned char* piece) {
  static_assert(sizeof(std::uint32_t) <= ReadSlack, "a short piece is read past its end");
  std::uint32_t key;
  std::memcpy(&key, piece, sizeof key);
  return key;
}

/// What becomes of a line piece.
enum class LineAction {
  kDrop,    // an empty line: nothing is written
  kKeep,    // written as it is
  kIndent,  // the indent, then the piece as it is
};

/// True when the piece is an empty line: a line end alone.
inline bool IsBlankLine(const LinePiece& piece) { return piece.ends_line && piece.size == 0; }

/// True when the piece opens with one of the opening marks. The marks are
/// compared all at once.
inline bool HasOpeningMark(const LineRules& rules, const LinePiece& piece) {
  if (piece.size < rules.mark_size) return false;
  const std::uint32_t key = HeadKey(piece.bytes) & rules.key_mask;
  return key == rules.mark_keys[0] || key == rules.mark_keys[1] || key == rules.mark_keys[2] ||
         key == rules.mark_keys[3];
}

/// The whole of the rules. Only the head of a line decides: a piece that
/// carries on a line begun earlier is written as it is, so no mark lands
/// inside a line, and a line end arriving as a piece of its own is not taken
/// for an empty line.
inline LineAction DecidePiece(const LineRules& rules, const LinePiece& piece) {
  if (piece.continues_line) return LineAction::kKeep;
  if (IsBlankLine(piece)) return LineAction::kDrop;
  // Most lines open with a byte that starts no mark.
  if (!rules.starts_mark[piece.bytes[0]]) return LineAction::kIndent;
  return HasOpeningMark(rules, piece) ? LineAction::kKeep : LineAction::kIndent;
}

#endif  // PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
