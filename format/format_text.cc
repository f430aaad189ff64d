#include "format/format_text.h"

#include <cstring>
#include <memory>

#include "format/paragraph_rules.h"
#include "textio/units.h"

namespace {

/// One piece through the defaults' loop, below.
template <class Units, bool Tally>
[[gnu::always_inline]] inline bool FormatPieceWithDefaults(const LineRules& rules,
                                                           TextLineWriter* writer, LineTally* tally,
                                                           const LinePiece& piece) {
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
                                   action == LineAction::kIndent ? rules.indent_size : 0);
}

/// Every piece of the text through the rules into the writer: the loop every
/// byte of a run passes through, made once for each kind of unit (and with
/// and without the tally), so that it decides nothing on the way. This one
/// is for the defaults alone, the openers of "document" included (as
/// LineRules::defaults says), which leave the loop as it always was; its cost
/// per byte is measured in bench/README.md.
template <class Units, bool CrEnds, bool Tally>
[[gnu::noinline]] ReadStatus FormatPieces(TextLineReader* reader, const LineRules& rules,
                                          TextLineWriter* writer, LineTally* tally, Error* err) {
  const auto format_piece = [&](const LinePiece& piece) {
    return FormatPieceWithDefaults<Units, Tally>(rules, writer, tally, piece);
  };
  // It stops only at the end, on an error, for bytes not yet at hand, or
  // after a failed write.
  return reader->ForEachPiece<Units, CrEnds>(format_piece, err);
}

/// Counts a line whose head was decided.
inline void CountLine(const LineDecision& decision, LineTally* tally) {
  if (decision.action == LineAction::kDrop) ++tally->dropped;
  if (decision.action == LineAction::kKeep) ++tally->kept;
  if (decision.action == LineAction::kIndent) ++tally->indented;
  if (decision.action == LineAction::kBlank) ++tally->blank;
  // The empty lines written first are among those counted as dropped.
  tally->dropped -= decision.blank_first;
  tally->blank += decision.blank_first;
}

/// Writes a line's text as the rules decided: kKeep or kIndent.
template <class Units, bool CrLf>
[[gnu::always_inline]] inline bool WriteText(const LineRules& rules, TextLineWriter* writer,
                                             const LinePiece& piece, const LineDecision& decision) {
  for (std::uint32_t i = 0; i < decision.blank_first; ++i) {
    writer->WritePiece<Units, CrLf>(LinePiece{piece.bytes, 0, true, false});
  }
  const LinePiece text{piece.bytes + decision.skip, piece.size - decision.skip, piece.ends_line,
                       false};
  return writer->WritePiece<Units, CrLf>(
      text, rules.indent, decision.action == LineAction::kIndent ? rules.indent_size : 0);
}

/// Writes any decision on a piece judged on its head.
template <class Units, bool Tally, bool CrLf>
bool WriteDecision(const LineRules& rules, TextLineWriter* writer, LineTally* tally, HeldHead* head,
                   const LinePiece& piece, const LineDecision& decision) {
  if constexpr (Tally) {
    if (decision.action != LineAction::kHold) CountLine(decision, tally);
  }
  switch (decision.action) {
    case LineAction::kDrop:
      return true;
    case LineAction::kHold:
      head->held = piece.size - decision.skip;
      std::memmove(head->joined, piece.bytes + decision.skip, head->held);
      return true;
    case LineAction::kBlank:
      return writer->WritePiece<Units, CrLf>(LinePiece{piece.bytes, 0, true, false});
    case LineAction::kKeep:
    case LineAction::kIndent:
      break;
  }
  return WriteText<Units, CrLf>(rules, writer, piece, decision);
}

/// The held bytes as the last line of the text: it ended, or only half a
/// unit is left of it, before its head was settled.
template <class Units, bool Tally, bool CrLf>
bool FinishHead(const LineRules& rules, TextLineWriter* writer, LineTally* tally, HeldHead* head) {
  const LinePiece last{head->joined, head->held, false, false};
  head->held = 0;
  const LineDecision decision = DecideLine(rules, &head->state, last, /*at_end=*/true);
  return WriteDecision<Units, Tally, CrLf>(rules, writer, tally, head, last, decision);
}

/// What the loop leaves to functions of their own, out of its way: a head
/// that is not whole at a look (leading spaces, an empty line, a head cut by the
/// piece's end), and a piece that carries on a held head. Their arguments
/// come one by one, so that the loop keeps its piece in registers.
template <class Units, bool Tally, bool CrLf>
[[gnu::noinline]] bool FormatRareHead(const LineRules& rules, TextLineWriter* writer,
                                      LineTally* tally, HeldHead* head, const unsigned char* bytes,
                                      std::size_t size, bool ends_line) {
  const LinePiece piece{bytes, size, ends_line, false};
  return WriteDecision<Units, Tally, CrLf>(
      rules, writer, tally, head, piece,
      DecideRareHead(HeadRules(rules), &head->state, piece, false));
}

template <class Units, bool Tally, bool CrLf>
[[gnu::noinline]] bool FormatHeldPiece(const LineRules& rules, TextLineWriter* writer,
                                       LineTally* tally, HeldHead* head, const unsigned char* bytes,
                                       std::size_t size, bool ends_line) {
  if constexpr (Units::Size > 1) {
    if (size < Units::Size && !ends_line) {
      // Half a unit, the input's last byte: after the line, as it is.
      FinishHead<Units, Tally, CrLf>(rules, writer, tally, head);
      writer->WriteVerbatim(bytes, size);
      return writer->ok();
    }
  }
  LinePiece piece{bytes, size, ends_line, true};
  if (head->held > 0) {
    std::memcpy(head->joined + head->held, bytes, size);
    piece = LinePiece{head->joined, head->held + size, ends_line, false};
    head->held = 0;
  }
  return WriteDecision<Units, Tally, CrLf>(rules, writer, tally, head, piece,
                                           DecideLine(rules, &head->state, piece));
}

/// One piece through the loop with settings, below: a line whose head its
/// own piece settles, the common case, is judged and written on the spot.
template <class Units, bool Tally, bool CrLf>
[[gnu::always_inline]] inline bool FormatPieceWithSettings(const LineRules& rules,
                                                           const HeadRules& hot,
                                                           TextLineWriter* writer, LineTally* tally,
                                                           HeldHead* head, const LinePiece& piece) {
  if constexpr (Tally) {
    if (!piece.continues_line) ++tally->lines_in;
  }
  if (head->state.in_head | piece.continues_line) [[unlikely]] {
    if (!head->state.in_head) return writer->WritePiece<Units, CrLf>(piece);
    return FormatHeldPiece<Units, Tally, CrLf>(rules, writer, tally, head, piece.bytes, piece.size,
                                               piece.ends_line);
  }
  // DecideHead, with its common case written out here, so that no
  // decision goes through memory.
  HeadKind kind;
  std::size_t skip;
  if (IsWholeHead(hot, piece, false, &kind, &skip)) [[likely]] {
    LineDecision decision = DecideWholeHead(hot, &head->state, kind, piece, skip);
    decision.skip = skip;
    if constexpr (Tally) CountLine(decision, tally);
    return WriteText<Units, CrLf>(rules, writer, piece, decision);
  }
  if (IsBlankLine(piece)) {
    const LineDecision decision = DecideEmptyLine(hot, &head->state);
    if constexpr (Tally) CountLine(decision, tally);
    if (decision.action == LineAction::kDrop) return true;
    return writer->WritePiece<Units, CrLf>(piece);
  }
  return FormatRareHead<Units, Tally, CrLf>(rules, writer, tally, head, piece.bytes, piece.size,
                                            piece.ends_line);
}

/// The same loop for the settings that change it: empty lines kept or made
/// scene breaks, leading spaces removed, LF line ends, other openers. A line
/// whose head its own piece settles, the common case, is judged and written
/// on the spot; the rules remember the run of empty lines, and hold the last
/// few bytes of a line whose head is still leading spaces at a piece's end.
template <class Units, bool CrEnds, bool Tally, bool CrLf>
[[gnu::noinline]] ReadStatus FormatPiecesWithSettings(TextLineReader* reader,
                                                      const LineRules& rules,
                                                      TextLineWriter* writer, LineTally* tally,
                                                      HeldHead* head, Error* err) {
  // What each line's head looks at, kept at hand.
  const HeadRules hot(rules);
  const auto format_piece =
      [&rules, hot, writer, tally, head ](const LinePiece& piece) __attribute__((always_inline)) {
    return FormatPieceWithSettings<Units, Tally, CrLf>(rules, hot, writer, tally, head, piece);
  };
  const ReadStatus status = reader->ForEachPiece<Units, CrEnds>(format_piece, err);
  if (status == ReadStatus::kEnd && head->state.in_head) {
    FinishHead<Units, Tally, CrLf>(rules, writer, tally, head);
  }
  return status;
}

/// The loop made for what is known only now: the settings, whether lines
/// may end in a CR alone, and whether they are counted. Chosen once, so that
/// the defaults' loop stays as it was.
template <class Units, bool CrEnds>
ReadStatus FormatWithEnds(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                          LineTally* tally, HeldHead* head, Error* err) {
  if (rules.defaults()) {
    if (tally) return FormatPieces<Units, CrEnds, true>(reader, rules, writer, tally, err);
    return FormatPieces<Units, CrEnds, false>(reader, rules, writer, nullptr, err);
  }
  if (rules.lf) {
    if (tally)
      return FormatPiecesWithSettings<Units, CrEnds, true, false>(reader, rules, writer, tally,
                                                                  head, err);
    return FormatPiecesWithSettings<Units, CrEnds, false, false>(reader, rules, writer, nullptr,
                                                                 head, err);
  }
  if (tally)
    return FormatPiecesWithSettings<Units, CrEnds, true, true>(reader, rules, writer, tally, head,
                                                               err);
  return FormatPiecesWithSettings<Units, CrEnds, false, true>(reader, rules, writer, nullptr, head,
                                                              err);
}

template <class Units>
ReadStatus FormatUnits(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                       bool cr_line_ends, LineTally* tally, HeldHead* head, Error* err) {
  if (cr_line_ends) return FormatWithEnds<Units, true>(reader, rules, writer, tally, head, err);
  return FormatWithEnds<Units, false>(reader, rules, writer, tally, head, err);
}

/// One piece through whichever loop the run takes, and no more: the
/// piece, as formatted, is handed back in `out`. The tally is always kept.
template <class Units, bool CrEnds>
ReadStatus StepUnits(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                     LineTally* tally, HeldHead* head, LinePiece* out, Error* err) {
  const HeadRules hot(rules);
  const auto step = [&](const LinePiece& piece) {
    *out = piece;
    if (rules.defaults()) {
      FormatPieceWithDefaults<Units, true>(rules, writer, tally, piece);
    } else if (rules.lf) {
      FormatPieceWithSettings<Units, true, false>(rules, hot, writer, tally, head, piece);
    } else {
      FormatPieceWithSettings<Units, true, true>(rules, hot, writer, tally, head, piece);
    }
    return false;  // one piece only
  };
  const ReadStatus status = reader->ForEachPiece<Units, CrEnds>(step, err);
  if (status == ReadStatus::kStopped) return ReadStatus::kPiece;  // the one piece
  if (status == ReadStatus::kEnd && head->state.in_head) {
    if (rules.lf) {
      FinishHead<Units, true, false>(rules, writer, tally, head);
    } else {
      FinishHead<Units, true, true>(rules, writer, tally, head);
    }
  }
  return status;
}

template <class Units>
ReadStatus StepWithEnds(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                        bool cr_line_ends, LineTally* tally, HeldHead* head, LinePiece* out,
                        Error* err) {
  if (cr_line_ends) return StepUnits<Units, true>(reader, rules, writer, tally, head, out, err);
  return StepUnits<Units, false>(reader, rules, writer, tally, head, out, err);
}

}  // namespace

bool TextFormatter::Start(TextLineReader* reader, const Detection& detection,
                          const Settings& settings, TextLineWriter* writer, LineTally* tally,
                          Error* err) {
  reader_ = reader;
  writer_ = writer;
  tally_ = tally;
  encoding_ = detection.encoding;
  cr_line_ends_ = detection.cr_line_ends;
  rules_ = LineRules(detection.encoding, settings);
  head_ = HeldHead{};
  const unsigned char* bytes;
  std::size_t size;
  bool whole;
  if (!reader->Head(detection.bom_size, &bytes, &size, &whole, err)) return false;
  // The byte-order mark goes first, as it is; the first line's indent follows it.
  writer->WriteVerbatim(bytes, detection.bom_size);
  reader->StartText(detection.bom_size, detection.encoding, detection.cr_line_ends);
  return true;
}

ReadStatus TextFormatter::Continue(Error* err) {
  ReadStatus status;
  switch (encoding_) {
    case Encoding::kUtf16Le:
      status =
          FormatUnits<Utf16LeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_, err);
      break;
    case Encoding::kUtf16Be:
      status =
          FormatUnits<Utf16BeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_, err);
      break;
    default:
      status = FormatUnits<ByteUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_, err);
      break;
  }
  // The loop stopped on a failed write, which the writer's Flush reports:
  // the run is over all the same.
  return status == ReadStatus::kStopped ? ReadStatus::kEnd : status;
}

ReadStatus TextFormatter::Step(LinePiece* piece, Error* err) {
  switch (encoding_) {
    case Encoding::kUtf16Le:
      return StepWithEnds<Utf16LeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_,
                                        piece, err);
    case Encoding::kUtf16Be:
      return StepWithEnds<Utf16BeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_,
                                        piece, err);
    default:
      return StepWithEnds<ByteUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_, piece,
                                     err);
  }
}

bool FormatText(TextLineReader* reader, const Detection& detection, const Settings& settings,
                TextLineWriter* writer, LineTally* tally, Error* err) {
  // On the heap: the formatter holds a line's worth of bytes, and runs on
  // threads of small stacks too.
  const auto formatter = std::make_unique<TextFormatter>();
  if (!formatter->Start(reader, detection, settings, writer, tally, err)) return false;
  // Its source waits for its bytes: it never says kLater.
  return formatter->Continue(err) == ReadStatus::kEnd;
}
