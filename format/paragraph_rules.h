#ifndef PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
#define PARAINDENT_FORMAT_PARAGRAPH_RULES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/encoding.h"
#include "textio/line_piece.h"

/// The rules of one encoding, made ready for judging a line on its head.
struct LineRules {
  explicit LineRules(const EncodingTable& table);

  const EncodingTable* table;
  /// Copied from the table, so that judging a line reads one object.
  std::size_t mark_size;
  /// The indent, with room to be copied as one word.
  unsigned char indent[kMaxMarkSize] = {};
  /// The empty line: the LF unit alone.
  unsigned char blank[2];
  std::size_t blank_size;
  /// For each byte value, whether some mark starts with it. Most lines open
  /// with a byte that starts none, and are told apart by that one look.
  std::array<bool, 256> starts_mark{};
  /// The marks as the first four bytes of a piece read as one number, with
  /// the bytes past a mark masked off: one load and a few compares a line,
  /// rather than a library call per mark.
  std::uint32_t mark_keys[4];
  std::uint32_t key_mask;
};

/// The first four bytes of a piece as one number, in memory order. Four
/// bytes can always be read from a piece, whatever its size.
inline std::uint32_t HeadKey(const unsigned char* piece) {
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

/// True when the piece is an empty line: the LF alone.
inline bool IsBlankLine(const LineRules& rules, const unsigned char* piece, std::size_t size) {
  return size == rules.blank_size && piece[0] == rules.blank[0] &&
         (size == 1 || piece[1] == rules.blank[1]);
}

/// True when the piece opens with one of the encoding's opening marks.
inline bool HasOpeningMark(const LineRules& rules, const unsigned char* piece,
                           std::size_t size) {
  if (size < rules.mark_size) return false;
  const std::uint32_t key = HeadKey(piece) & rules.key_mask;
  return key == rules.mark_keys[0] || key == rules.mark_keys[1] || key == rules.mark_keys[2] ||
         key == rules.mark_keys[3];
}

/// The whole of the rules. Only the head of a line decides: a piece that
/// carries on a line begun earlier is written as it is, so no mark lands
/// inside a line, and a line end arriving as a piece of its own is not taken
/// for an empty line.
inline LineAction DecidePiece(const LineRules& rules, const LinePiece& piece) {
  if (piece.continues_line) return LineAction::kKeep;
  if (IsBlankLine(rules, piece.bytes, piece.size)) return LineAction::kDrop;
  // Most lines open with a byte that starts no mark.
  if (!rules.starts_mark[piece.bytes[0]]) return LineAction::kIndent;
  return HasOpeningMark(rules, piece.bytes, piece.size) ? LineAction::kKeep : LineAction::kIndent;
}

#endif  // PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
