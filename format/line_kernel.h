#ifndef PARAINDENT_FORMAT_LINE_KERNEL_H_
#define PARAINDENT_FORMAT_LINE_KERNEL_H_

// The defaults' loop in one pass: each block of the text is loaded once,
// stored straight into the writer's buffer at the line's place (after the
// indent, decided once a line from its first bytes), and searched for the
// line end on the way. Written once over the primitives of textio/simd.h,
// and made once for each set of them that a build has (format_text.cc, and
// format_text_avx2.cc built for AVX2).
//
// Everything here has internal linkage: a file built for AVX2 includes it,
// and no function of its making may stand in for one of another file's.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/format_text.h"
#include "format/paragraph_rules.h"
#include "textio/line_piece.h"
#include "textio/simd.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"
#include "textio/units.h"

/// One piece the slow way, as the reader cuts it and the writer writes it:
/// for what the one pass leaves aside (half a unit at the very end, a head
/// cut short by the input's end, the writer's buffer full). Built once, in
/// format_text.cc, for every machine. False when a write failed.
template <class Units, bool Tally>
bool FormatPieceAside(unsigned char* bytes, std::size_t end, TextLineReader::Place* place,
                      const LineRules& rules, TextLineWriter* writer, LineTally* tally);

namespace line_kernel {
namespace {

/// Which lines open with an opener of "document", from their first bytes:
/// the byte at `At` of a line's head picks the one opener the head may be,
/// and the head's first `IndentSize` bytes (the openers' size) are that
/// opener's or not: one look at a table, built for the text's encoding.
/// Each encoding's openers differ in one byte: HeadShapeOf finds which.
template <std::size_t IndentSize, std::size_t At>
struct HeadTable {
  static_assert(IndentSize < sizeof(std::uint32_t) && At < IndentSize);
  static constexpr std::uint32_t Mask = (std::uint32_t{1} << (8 * IndentSize)) - 1;
  /// The opener whose byte At is the index, as a key (HeadKey, masked); or
  /// one no head's key can be, its top byte being set.
  std::uint32_t opener[256];

  explicit HeadTable(const LineRules& rules) {
    for (std::uint32_t& key : opener) key = 0xFFFFFFFF;
    for (const std::uint32_t key : rules.mark_keys) opener[(key >> (8 * At)) & 0xFF] = key & Mask;
  }

  /// True when the head at `head` is an opener's: IndentSize bytes, which
  /// may lie past the line's end (ReadSlack), and then tell nothing.
  [[gnu::always_inline]] bool Opens(const unsigned char* head) const {
    return (HeadKey(head) & Mask) == opener[head[At]];
  }
};

/// The shapes of HeadTable that the encodings take: the openers' size, and
/// the byte in which they all differ; false when no byte tells them apart
/// (the loop then goes piece by piece).
inline bool HeadShapeOf(const LineRules& rules, std::size_t* indent_size, std::size_t* at) {
  if (rules.indent_size >= sizeof(std::uint32_t)) return false;
  for (std::size_t byte = 0; byte < rules.indent_size; ++byte) {
    bool apart = true;
    for (std::size_t i = 0; i < 4; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        const std::uint32_t one = rules.mark_keys[i] & rules.key_mask;
        const std::uint32_t other = rules.mark_keys[j] & rules.key_mask;
        if (one != other && (one >> (8 * byte) & 0xFF) == (other >> (8 * byte) & 0xFF))
          apart = false;
      }
    }
    if (apart) {
      *indent_size = rules.indent_size;
      *at = byte;
      return true;
    }
  }
  return false;
}

/// The defaults' loop (LineRules::defaults) over `Vec`, with LF and CR LF
/// line ends: the same bytes and counts as the reader's pieces through
/// DecidePiece and TextLineWriter::WritePiece.
template <class Vec, class Units, bool Tally, std::size_t IndentSize, std::size_t At>
[[gnu::always_inline]] inline ReadStatus FormatPieces(TextLineReader* reader,
                                                      const LineRules& rules,
                                                      TextLineWriter* writer, LineTally* tally,
                                                      Error* err) {
  constexpr std::size_t unit = Units::Size;
  constexpr bool wide = unit == 2;
  constexpr std::size_t max_piece = MaxPieceSize / unit * unit;
  constexpr std::size_t line_end = 2 * unit;
  constexpr unsigned char lf = 0x0A, cr = 0x0D;
  // The room a piece takes at most: its indent, text and line end. The
  // stores past it, up to a block past the piece's text, land in the
  // writer's slack.
  constexpr std::size_t most = MaxCharacterSize + max_piece + line_end;
  static_assert(Vec::BlockSize <= ReadSlack, "a block is read and stored past a piece's end");
  static_assert(sizeof(std::uint32_t) == MaxCharacterSize, "the indent is stored as one word");
  const std::uint16_t lf_lanes = LanePattern(lf, Units::BigEndian);
  const HeadTable<IndentSize, At> heads(rules);
  constexpr std::size_t indent_size = IndentSize;
  std::uint32_t indent;
  std::memcpy(&indent, rules.indent, sizeof indent);

  const auto run = [&](unsigned char* bytes, std::size_t end, std::size_t stop,
                       TextLineReader::Place* place) {
    unsigned char* const out = writer->Buffer();
    const std::size_t capacity = writer->Capacity();
    // A piece starts in the one pass while the writer has room for it
    // before here.
    unsigned char* const room = out + (capacity > most ? capacity - most : 0);
    // Pointers, not the members, across the stores, which may alias anything.
    unsigned char* to = out + writer->Used();
    const unsigned char* from = bytes + place->begin;
    const unsigned char* const last = bytes + stop;  // the last piece starts before it
    // A piece that starts before here has a whole window after it: the most
    // a piece holds, and the unit after. The last few pieces of the input
    // go the slow way.
    const unsigned char* const full =
        bytes + (end >= TextLineReader::Window ? end - (TextLineReader::Window - 1) : 0);
    static_assert(TextLineReader::Window > max_piece + unit);
    bool at_line_start = place->at_line_start;
    bool written = true;
    while (from < last) {
      // The line's head, from its first bytes: an opener keeps it flush,
      // when the line holds the whole of it.
      const bool opens = at_line_start && heads.Opens(from);
      const std::size_t indented = at_line_start && !opens ? indent_size : 0;
      std::size_t size = 0, take = 0;
      bool ends_line = false;
      bool aside = to >= room || from >= full;
      if (!aside) [[likely]] {
        std::memcpy(to, &indent, sizeof indent);
        unsigned char* const text = to + indented;
        // Block by block: stored, then searched, until a line end or the
        // piece's reach.
        std::size_t at = 0;
        typename Vec::Mask marks;
        for (;;) {
          const auto block = Vec::Load(from + at);
          Vec::Store(text + at, block);
          marks = Vec::template Marks<wide>(block, lf_lanes);
          if (marks != 0) break;
          at += Vec::BlockSize;
          if (at >= max_piece) break;
        }
        if (marks != 0) at += Vec::template FirstMarked<wide>(marks);
        if (at < max_piece) [[likely]] {
          // The LF, and the CR before it, end the line: one line end.
          size = at >= unit && Units::Is(from + at - unit, cr) ? at - unit : at;
          take = at + unit;
          ends_line = true;
        } else if (Units::Is(from + max_piece, lf) && Units::Is(from + max_piece - unit, cr)) {
          // A CR LF pair whose LF is the unit after a full piece ends it.
          size = max_piece - unit;
          take = max_piece + unit;
          ends_line = true;
        } else {
          size = take = max_piece;
        }
        // An opener cut short by the line's end is none: the slow way says
        // so. (An empty line never opens with an opener's byte.)
        aside = opens && size < indent_size;
        Units::Put(text + size, cr);
        Units::Put(text + size + unit, lf);
      }
      if (aside) [[unlikely]] {
        const std::size_t begin = static_cast<std::size_t>(from - bytes);
        writer->SetUsed(static_cast<std::size_t>(to - out));
        place->begin = begin;
        place->at_line_start = at_line_start;
        if (!FormatPieceAside<Units, Tally>(bytes, end, place, rules, writer, tally)) {
          written = false;
          break;
        }
        to = out + writer->Used();
        from = bytes + place->begin;
        at_line_start = place->at_line_start;
        continue;
      }
      from += take;
      if (at_line_start) {
        if constexpr (Tally) ++tally->lines_in;
        if (ends_line && size == 0) {
          // An empty line: dropped.
          if constexpr (Tally) ++tally->dropped;
          continue;
        }
        if constexpr (Tally) ++(indented ? tally->indented : tally->kept);
      }
      to += indented + size + (ends_line ? line_end : 0);
      at_line_start = ends_line;
    }
    writer->SetUsed(static_cast<std::size_t>(to - out));
    place->begin = static_cast<std::size_t>(from - bytes);
    place->at_line_start = at_line_start;
    return written;
  };
  return reader->ForEachRun(run, err);
}

/// FormatPieces in the shape of the text's encoding: false, with nothing
/// read, when its openers take none of those made (the caller then goes
/// piece by piece), else true with the loop's answer in `status`.
template <class Vec, class Units, bool Tally>
[[gnu::always_inline]] inline bool FormatPiecesShaped(TextLineReader* reader,
                                                      const LineRules& rules,
                                                      TextLineWriter* writer, LineTally* tally,
                                                      Error* err, ReadStatus* status) {
  std::size_t size, at;
  if (!HeadShapeOf(rules, &size, &at)) return false;
  if constexpr (Units::Size == 1) {
    // Shift_JIS and EUC-JP: the openers' second byte; UTF-8: their third.
    if (size == 2 && at == 1) {
      *status = FormatPieces<Vec, Units, Tally, 2, 1>(reader, rules, writer, tally, err);
      return true;
    }
    if (size == 3 && at == 2) {
      *status = FormatPieces<Vec, Units, Tally, 3, 2>(reader, rules, writer, tally, err);
      return true;
    }
  } else {
    // UTF-16: the unit's low-order byte.
    if (size == 2 && at == Units::Low) {
      *status = FormatPieces<Vec, Units, Tally, 2, Units::Low>(reader, rules, writer, tally, err);
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace line_kernel

#endif  // PARAINDENT_FORMAT_LINE_KERNEL_H_
