#include "format/format_text.h"

bool ChooseEncoding(TextLineReader* reader, const std::optional<Encoding>& named,
                    Detection* detection, std::string* err) {
  const unsigned char* head;
  std::size_t size;
  bool whole;
  if (!reader->Head(kDetectionWindow + 1, &head, &size, &whole, err)) return false;
  *detection = named ? NamedEncoding(*named, head, size) : DetectEncoding(head, size, whole);
  if (!detection->usable) {
    *err = "this is UTF-32 text; save it as UTF-8 or UTF-16 first";
    return false;
  }
  return true;
}

namespace {

/// Judges one piece and writes what it becomes, in units of one byte or two.
/// False once a write has failed.
template <bool kTwoByteUnits>
bool FormatPiece(const LineRules& rules, const LinePiece& piece, TextLineWriter* writer) {
  const LineAction action = DecidePiece(rules, piece);
  if (action == LineAction::kDrop) return true;
  if (action == LineAction::kIndent && !writer->WriteMark(rules.indent, rules.mark_size)) {
    return false;
  }
  if (kTwoByteUnits) {
    return writer->WriteUnitPiece(piece, rules.table->encoding == Encoding::kUtf16Be);
  }
  return writer->WritePiece(piece);
}

/// Every piece of the text through the rules into the writer. One loop for
/// each width of unit, so that the loop every byte passes through decides
/// nothing about units.
template <bool kTwoByteUnits>
bool FormatPieces(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                  std::string* err) {
  LinePiece piece;
  for (;;) {
    const ReadStatus status = kTwoByteUnits ? reader->ReadUnitPiece(&piece, err)
                                            : reader->ReadBytePiece(&piece, err);
    if (status != ReadStatus::kPiece) return status == ReadStatus::kEnd;
    // A failed write makes the rest pointless; Close says why.
    if (!FormatPiece<kTwoByteUnits>(rules, piece, writer)) return true;
  }
}

}  // namespace

bool FormatText(TextLineReader* reader, const Detection& detection, TextLineWriter* writer,
                std::string* err) {
  const EncodingTable& table = TableOf(detection.encoding);
  const unsigned char* head;
  std::size_t size;
  bool whole;
  if (!reader->Head(detection.bom_size, &head, &size, &whole, err)) return false;
  // The byte-order mark goes first, as it is; the first line's indent follows it.
  writer->WriteVerbatim(head, detection.bom_size);
  reader->StartText(detection.bom_size, table.unit, detection.encoding == Encoding::kUtf16Be);
  const LineRules rules(table);
  if (table.unit == 2) return FormatPieces<true>(reader, rules, writer, err);
  return FormatPieces<false>(reader, rules, writer, err);
}
