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

/// The defaults' loop (LineRules::defaults) over `Vec`, with LF and CR LF
/// line ends: the same bytes and counts as the reader's pieces through
/// DecidePiece and TextLineWriter::WritePiece.
template <class Vec, class Units, bool Tally>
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

  const auto run = [&](unsigned char* bytes, std::size_t end, std::size_t stop,
                       TextLineReader::Place* place) {
    unsigned char* const out = writer->Buffer();
    const std::size_t capacity = writer->Capacity();
    const std::size_t indent_size = rules.indent_size;
    std::uint32_t indent;
    std::memcpy(&indent, rules.indent, sizeof indent);
    // Locals across the stores, which may alias anything.
    std::size_t used = writer->Used();
    std::size_t begin = place->begin;
    bool at_line_start = place->at_line_start;
    bool written = true;
    while (begin < stop) {
      const unsigned char* const raw = bytes + begin;
      const std::size_t whole = (end - begin) / unit * unit;  // bytes of whole units
      const std::size_t reach = whole < max_piece ? whole : max_piece;
      bool aside = capacity - used < most || (unit > 1 && whole == 0);
      // The line's head, from its first bytes: an opener keeps it flush.
      std::size_t indented = 0;
      if (at_line_start) {
        indented = indent_size;
        if (rules.starts_mark[raw[0]]) {
          const std::uint32_t key = HeadKey(raw) & rules.key_mask;
          if (key == rules.mark_keys[0] || key == rules.mark_keys[1] || key == rules.mark_keys[2] ||
              key == rules.mark_keys[3])
            indented = 0;
        }
      }
      std::size_t size = 0, take = 0;
      bool ends_line = false;
      if (!aside) [[likely]] {
        std::memcpy(out + used, &indent, sizeof indent);
        unsigned char* const to = out + used + indented;
        // Block by block: stored, then searched, until a line end or the
        // piece's reach.
        std::size_t at = 0;
        typename Vec::Mask marks;
        for (;;) {
          const auto block = Vec::Load(raw + at);
          Vec::Store(to + at, block);
          marks = Vec::template Marks<wide>(block, lf_lanes);
          if (marks != 0) break;
          at += Vec::BlockSize;
          if (at >= reach) break;
        }
        if (marks != 0) at += Vec::template FirstMarked<wide>(marks);
        if (at < reach) {
          // The LF, and the CR before it, end the line: one line end.
          size = at >= unit && Units::Is(raw + at - unit, cr) ? at - unit : at;
          take = at + unit;
          ends_line = true;
        } else if (reach == max_piece && whole > max_piece && Units::Is(raw + max_piece, lf) &&
                   Units::Is(raw + max_piece - unit, cr)) {
          // A CR LF pair whose LF is the unit after a full piece ends it.
          size = max_piece - unit;
          take = max_piece + unit;
          ends_line = true;
        } else {
          size = take = reach;
        }
        // An opener cut short by the input's end is none: the slow way
        // tells it, as does a line too short for the look at its head.
        if (at_line_start && indented == 0 && size < indent_size && !(ends_line && size == 0))
          aside = true;
        if (!aside) {
          Units::Put(to + size, cr);
          Units::Put(to + size + unit, lf);
        }
      }
      if (aside) [[unlikely]] {
        writer->SetUsed(used);
        place->begin = begin;
        place->at_line_start = at_line_start;
        if (!FormatPieceAside<Units, Tally>(bytes, end, place, rules, writer, tally)) {
          written = false;
          break;
        }
        used = writer->Used();
        begin = place->begin;
        at_line_start = place->at_line_start;
        continue;
      }
      if (at_line_start) {
        if constexpr (Tally) ++tally->lines_in;
        if (ends_line && size == 0) {
          // An empty line: dropped, nothing counted as written.
          if constexpr (Tally) ++tally->dropped;
          begin += take;
          continue;
        }
        if constexpr (Tally) ++(indented ? tally->indented : tally->kept);
      }
      used += indented + size + (ends_line ? line_end : 0);
      begin += take;
      at_line_start = ends_line;
    }
    writer->SetUsed(used);
    place->begin = begin;
    place->at_line_start = at_line_start;
    return written;
  };
  return reader->ForEachRun(run, err);
}

}  // namespace
}  // namespace line_kernel

#endif  // PARAINDENT_FORMAT_LINE_KERNEL_H_
