#include "format/format_text.h"

#include "format/paragraph_rules.h"
#include "textio/units.h"

namespace {

/// Every piece of the text through the rules into the writer: the loop every
/// byte of a run passes through, made once for each kind of unit (and with
/// and without the tally), so that it decides nothing on the way. Its cost
/// per byte is measured in bench/README.md.
template <class Units, bool CrEnds, bool Tally>
bool FormatPieces(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                  LineTally* tally, Error* err) {
  const auto format_piece = [&](const LinePiece& piece) {
    const LineAction action = DecidePiece(rules, piece);
    if constexpr (Tally) {
      if (!piece.continues_line) {
        ++tally->lines_in;
        if (action == LineAction::kDrop) ++tally->dropped;
        if (action == LineAction::kKeep) ++tally->kept;
        if (action == LineAction::kIndent) ++tally->indented;
      }
    }
    if (action == LineAction::kDrop) return true;
    // A failed write makes the rest pointless; Flush says why.
    return writer->WritePiece<Units>(piece, rules.indent,
                                     action == LineAction::kIndent ? rules.mark_size : 0);
  };
  const ReadStatus status = reader->ForEachPiece<Units, CrEnds>(format_piece, err);
  return status != ReadStatus::kError;
}

/// FormatPieces made for what is known only now: whether lines may end in a
/// CR alone, and whether they are counted. Chosen once, before the loop.
template <class Units>
bool FormatUnits(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                 bool cr_line_ends, LineTally* tally, Error* err) {
  if (cr_line_ends) {
    if (tally) return FormatPieces<Units, true, true>(reader, rules, writer, tally, err);
    return FormatPieces<Units, true, false>(reader, rules, writer, nullptr, err);
  }
  if (tally) return FormatPieces<Units, false, true>(reader, rules, writer, tally, err);
  return FormatPieces<Units, false, false>(reader, rules, writer, nullptr, err);
}

}  // namespace

bool FormatText(TextLineReader* reader, const Detection& detection, TextLineWriter* writer,
                LineTally* tally, Error* err) {
  const unsigned char* head;
  std::size_t size;
  bool whole;
  if (!reader->Head(detection.bom_size, &head, &size, &whole, err)) return false;
  // The byte-order mark goes first, as it is; the first line's indent follows it.
  writer->WriteVerbatim(head, detection.bom_size);
  reader->StartText(detection.bom_size, detection.encoding, detection.cr_line_ends);
  const LineRules rules(detection.encoding);
  switch (detection.encoding) {
    case Encoding::kUtf16Le:
      return FormatUnits<Utf16LeUnits>(reader, rules, writer, detection.cr_line_ends, tally, err);
    case Encoding::kUtf16Be:
      return FormatUnits<Utf16BeUnits>(reader, rules, writer, detection.cr_line_ends, tally, err);
    default:
      return FormatUnits<ByteUnits>(reader, rules, writer, detection.cr_line_ends, tally, err);
  }
}
