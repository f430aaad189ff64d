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

void FormatPiece(const LineRules& rules, const unsigned char (&piece)[LineBufferSize],
                 const LinePiece& info, TextLineWriter* writer) {
  switch (DecidePiece(rules, piece, info)) {
    case LineAction::kDrop:
      return;
    case LineAction::kIndent:
      writer->WriteText(rules.table->indent, rules.table->mark_size);
      break;
    case LineAction::kKeep:
      break;
  }
  if (rules.table->unit == 2) {
    writer->WriteUnitPiece(piece, info.size, rules.table->encoding == Encoding::kUtf16Be);
  } else {
    writer->WritePiece(piece, info.size);
  }
}

bool FormatText(TextLineReader* reader, const Detection& detection, TextLineWriter* writer,
                std::string* err) {
  const EncodingTable& table = TableOf(detection.encoding);
  const unsigned char* head;
  std::size_t size;
  bool whole;
  if (!reader->Head(detection.bom_size, &head, &size, &whole, err)) return false;
  // The byte-order mark goes first, as it is; the first line's indent follows it.
  writer->WriteText(head, detection.bom_size);
  reader->StartText(detection.bom_size, table.unit, detection.encoding == Encoding::kUtf16Be);

  const LineRules rules(table);
  unsigned char buffer[LineBufferSize];
  LinePiece piece;
  for (;;) {
    switch (reader->ReadPiece(buffer, &piece, err)) {
      case ReadStatus::kPiece:
        FormatPiece(rules, buffer, piece, writer);
        // A failed write makes the rest pointless; Close says why.
        if (!writer->ok()) return true;
        break;
      case ReadStatus::kEnd:
        return true;
      case ReadStatus::kError:
        return false;
    }
  }
}
