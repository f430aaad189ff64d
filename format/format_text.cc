#include "format/format_text.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "format/manuscript_rules.h"
#include "format/line_kernel.h"
#include "format/paragraph_rules.h"
#include "textio/codec.h"
#include "textio/units.h"
#include "textio/utf8.h"

#if defined(PARAINDENT_AVX2_KERNEL)
/// The one pass over AVX2, in format_text_avx2.cc, which alone is built for it.
template <class Units, bool Tally>
bool FormatPiecesAvx2(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                      LineTally* tally, Error* err, ReadStatus* status);
#endif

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

/// The kernel every run takes: BestKernel unless UseKernel said otherwise.
std::atomic<Kernel>& ChosenKernel() {
  static std::atomic<Kernel> chosen{BestKernel()};
  return chosen;
}

/// The defaults' loop in one pass, over the kernel chosen: false, with
/// nothing read, when the openers take no shape it was made for.
template <class Units, bool Tally>
[[gnu::noinline]] bool FormatPiecesInOnePass(TextLineReader* reader, const LineRules& rules,
                                             TextLineWriter* writer, LineTally* tally, Error* err,
                                             ReadStatus* status) {
  switch (ChosenKernel().load(std::memory_order_relaxed)) {
#if defined(PARAINDENT_AVX2_KERNEL)
    case Kernel::kAvx2:
      return FormatPiecesAvx2<Units, Tally>(reader, rules, writer, tally, err, status);
#endif
#if defined(PARAINDENT_SSE2_KERNEL)
    case Kernel::kSse2:
      return line_kernel::FormatPiecesShaped<Sse2Vec, Units, Tally>(reader, rules, writer, tally,
                                                                    err, status);
#endif
#if defined(PARAINDENT_WASM_KERNEL)
    case Kernel::kWasmSimd:
      return line_kernel::FormatPiecesShaped<WasmVec, Units, Tally>(reader, rules, writer, tally,
                                                                    err, status);
#endif
    default:
      return line_kernel::FormatPiecesShaped<ScalarVec, Units, Tally>(reader, rules, writer, tally,
                                                                      err, status);
  }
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
    if constexpr (!CrEnds) {
      ReadStatus status;
      if (tally ? FormatPiecesInOnePass<Units, true>(reader, rules, writer, tally, err, &status)
                : FormatPiecesInOnePass<Units, false>(reader, rules, writer, nullptr, err, &status))
        return status;
    }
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

/// A rewritten piece, in the copy's encoding, into the paragraph rules and
/// the writer, as the loop with settings takes a piece of the input; and the
/// end of the text there. Made once for each kind of unit of the copy, so
/// that the loop that rewrites is made once for each of the input's.
using EmitPiece = bool (*)(const LineRules& rules, const HeadRules& hot, TextLineWriter* writer,
                           LineTally* tally, HeldHead* head, const LinePiece& piece);
using EmitEnd = void (*)(const LineRules& rules, TextLineWriter* writer, LineTally* tally,
                         HeldHead* head);

template <class Units, bool Tally, bool CrLf>
bool EmitRewritten(const LineRules& rules, const HeadRules& hot, TextLineWriter* writer,
                   LineTally* tally, HeldHead* head, const LinePiece& piece) {
  return FormatPieceWithSettings<Units, Tally, CrLf>(rules, hot, writer, tally, head, piece);
}

template <class Units, bool Tally, bool CrLf>
void EmitRewrittenEnd(const LineRules& rules, TextLineWriter* writer, LineTally* tally,
                      HeldHead* head) {
  if (head->state.in_head) FinishHead<Units, Tally, CrLf>(rules, writer, tally, head);
}

template <class Units, bool Tally>
void ChooseEmit(bool crlf, EmitPiece* piece, EmitEnd* end) {
  *piece = crlf ? EmitRewritten<Units, Tally, true> : EmitRewritten<Units, Tally, false>;
  *end = crlf ? EmitRewrittenEnd<Units, Tally, true> : EmitRewrittenEnd<Units, Tally, false>;
}

template <class Units>
void ChooseEmit(bool tally, bool crlf, EmitPiece* piece, EmitEnd* end) {
  if (tally) return ChooseEmit<Units, true>(crlf, piece, end);
  ChooseEmit<Units, false>(crlf, piece, end);
}

}  // namespace

/// The loop that rewrites a text: each piece of a line is read as
/// characters, goes through the manuscript rules, is written in the copy's
/// encoding, and is cut again into pieces as the reader would cut the
/// rewritten text, which then go through the paragraph rules and the writer
/// as any piece does. Everything it holds is bounded: a character cut by a
/// piece's end, a piece's characters, and less than two pieces of the copy.
struct Rewriting {
  explicit Rewriting(const Settings& settings) : rules(settings) {}

  /// A byte that is no character, carried through the rules as a character
  /// no rule knows (above every character, so none is ever taken for one)
  /// when the copy keeps the input's encoding: written back as it was read,
  /// as the defaults copy such a byte.
  static constexpr char32_t RawByte = 0x110000;

  Encoding input = Encoding::kShiftJis;
  Encoding output = Encoding::kShiftJis;
  ManuscriptRules rules;
  EmitPiece emit = nullptr;
  EmitEnd emit_end = nullptr;
  /// The most bytes of the copy in a piece: whole units of it.
  std::size_t max_piece = MaxPieceSize;

  /// The input's character cut by the end of the last piece, and the piece
  /// after it joined to it.
  unsigned char joined[MaxCharacterSize + LineBufferSize] = {};
  std::size_t cut = 0;
  /// The characters of a piece, and what the rules made of them.
  char32_t decoded[MaxCharacterSize + LineBufferSize] = {};
  std::u32string rewritten;
  /// The copy's bytes of the current line not yet handed on as a piece:
  /// less than a piece, and what one piece of the input (or one slice of
  /// characters) becomes after it, MaxCharacterSize bytes for each at most,
  /// with ReadSlack to spare, as a piece has in the reader's buffer.
  static constexpr std::size_t Slice = LineBufferSize / MaxCharacterSize;
  static_assert(Slice * MaxCharacterSize <= MaxCharacterSize * (MaxCharacterSize + LineBufferSize));
  unsigned char pending[LineBufferSize + MaxCharacterSize * (MaxCharacterSize + LineBufferSize) +
                        ReadSlack] = {};
  std::size_t pending_size = 0;
  /// The next piece handed on carries on a line.
  bool continues = false;
  /// Where the next character read lies in the input, from 1.
  std::uint64_t line = 1, column = 1;
  Error refusal;

  /// One piece of the input through it all. False when the text is refused
  /// (`refusal` says why) or a write failed.
  bool Take(const LineRules& line_rules, const HeadRules& hot, TextLineWriter* writer,
            LineTally* tally, HeldHead* head, const LinePiece& piece) {
    const unsigned char* bytes = piece.bytes;
    std::size_t size = piece.size;
    if (cut > 0) {
      std::memcpy(joined + cut, bytes, size);
      bytes = joined;
      size += cut;
      cut = 0;
    }
    std::size_t used;
    if (!rules.active()) {
      // Straight from the input's bytes into the copy's: each character
      // with no form is where it was read.
      const Transcoded done =
          TranscodeCharacters(input, output, bytes, size, piece.ends_line, pending + pending_size);
      pending_size += done.size;
      if (done.ill_formed) return Refuse(Fault::kIllFormedInput, done.count, 0);
      if (done.no_form) return Refuse(Fault::kNoFormInEncoding, done.count, done.code);
      column += done.count;
      used = done.used;
      while (pending_size >= max_piece) {
        if (!Hand(line_rules, hot, writer, tally, head, max_piece, false)) return false;
      }
    } else {
      std::size_t count = 0;
      used = 0;
      for (;;) {
        const Decoded read =
            DecodeCharacters(input, bytes + used, size - used, piece.ends_line, decoded + count);
        count += read.count;
        used += read.used;
        if (!read.ill_formed) break;
        // Only into another encoding are such bytes refused; in its own,
        // each unit of them passes as it is.
        if (input != output) return Refuse(Fault::kIllFormedInput, count, 0);
        for (std::size_t k = 0; k < TableOf(input).unit && used < size; ++k) {
          decoded[count++] = RawByte | bytes[used++];
        }
      }
      if (!Rewrite(line_rules, hot, writer, tally, head, count)) return false;
    }
    // A character cut by the piece's end waits for the next piece.
    cut = size - used;
    if (cut > 0) std::memmove(joined, bytes + used, cut);
    if (piece.ends_line) {
      if (rules.active()) {
        rules.EndLine(&rewritten);
        if (!Write(line_rules, hot, writer, tally, head, rewritten.data(), rewritten.size()))
          return false;
        rewritten.clear();
      }
      if (!Hand(line_rules, hot, writer, tally, head, pending_size, true)) return false;
      ++line;
      column = 1;
    }
    return writer->ok();
  }

  /// The end of the text: what the rules hold of the last line, and the
  /// last piece, with no line end. False as Take says.
  bool Finish(const LineRules& line_rules, const HeadRules& hot, TextLineWriter* writer,
              LineTally* tally, HeldHead* head) {
    if (cut > 0) {
      // Half a character at the very end: refused in another encoding, and
      // in the input's own kept as it is.
      if (!rules.active() || input != output) return Refuse(Fault::kIllFormedInput, 0, 0);
      for (std::size_t i = 0; i < cut; ++i) decoded[i] = RawByte | joined[i];
      const std::size_t count = cut;
      cut = 0;
      if (!Rewrite(line_rules, hot, writer, tally, head, count)) return false;
    }
    rules.EndLine(&rewritten);
    if (!Write(line_rules, hot, writer, tally, head, rewritten.data(), rewritten.size()))
      return false;
    rewritten.clear();
    if (pending_size > 0 && !Hand(line_rules, hot, writer, tally, head, pending_size, false))
      return false;
    emit_end(line_rules, writer, tally, head);
    return writer->ok();
  }

 private:
  /// The `count` characters decoded, through the rules into the copy's
  /// encoding.
  bool Rewrite(const LineRules& line_rules, const HeadRules& hot, TextLineWriter* writer,
               LineTally* tally, HeldHead* head, std::size_t count) {
    // The rules add only characters every encoding holds: one of the input's
    // that has no form is refused where it was read, before they see it.
    for (std::size_t i = 0; i < count; ++i) {
      if (decoded[i] < RawByte && !HasForm(output, decoded[i]))
        return Refuse(Fault::kNoFormInEncoding, i, decoded[i]);
    }
    rules.Feed(std::u32string_view(decoded, count), &rewritten);
    column += count;
    if (!Write(line_rules, hot, writer, tally, head, rewritten.data(), rewritten.size()))
      return false;
    rewritten.clear();
    return true;
  }

  /// `count` characters in the copy's encoding after the pending bytes,
  /// handing on each whole piece they make.
  bool Write(const LineRules& line_rules, const HeadRules& hot, TextLineWriter* writer,
             LineTally* tally, HeldHead* head, const char32_t* characters, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
      if (characters[done] >= RawByte) {
        pending[pending_size++] = static_cast<unsigned char>(characters[done] & 0xFF);
        ++done;
      } else {
        const std::size_t slice = std::min(Slice, count - done);
        const Encoded encoded =
            EncodeCharacters(output, characters + done, slice, pending + pending_size);
        pending_size += encoded.size;
        done += encoded.count;
        if (encoded.count < slice && characters[done] < RawByte) {
          // Not one of the input's, which were looked at before: one the
          // rules made, refused all the same, on the line being read.
          return Refuse(Fault::kNoFormInEncoding, done, characters[done]);
        }
      }
      while (pending_size >= max_piece) {
        if (!Hand(line_rules, hot, writer, tally, head, max_piece, false)) return false;
      }
    }
    return true;
  }

  /// Hands on the first `size` pending bytes as a piece.
  bool Hand(const LineRules& line_rules, const HeadRules& hot, TextLineWriter* writer,
            LineTally* tally, HeldHead* head, std::size_t size, bool ends_line) {
    const bool ok =
        emit(line_rules, hot, writer, tally, head, LinePiece{pending, size, ends_line, continues});
    continues = !ends_line;
    pending_size -= size;
    if (pending_size > 0) std::memmove(pending, pending + size, pending_size);
    return ok;
  }

  /// Refuses the text at the `index`th character of the piece being read;
  /// `code` is the character with no form, or 0 for bytes that are none.
  bool Refuse(Fault fault, std::size_t index, char32_t code) {
    const std::string at_line = std::to_string(line);
    const std::string at_column = std::to_string(column + index);
    if (fault == Fault::kNoFormInEncoding) {
      std::string shown;
      AppendUtf8(code, &shown);
      refusal = Error(fault, {at_line, at_column, shown, TableOf(output).display_name});
    } else {
      refusal = Error(fault, {at_line, at_column, TableOf(input).display_name});
    }
    return false;
  }
};

namespace {

/// Every piece of the input through the loop that rewrites it; stopped at a
/// refusal (kError, with `err` set) or a failed write.
template <class Units, bool CrEnds>
[[gnu::noinline]] ReadStatus RewritePieces(TextLineReader* reader, const LineRules& rules,
                                           TextLineWriter* writer, LineTally* tally, HeldHead* head,
                                           Rewriting* rewriting, Error* err) {
  const HeadRules hot(rules);
  const auto take = [&](const LinePiece& piece) {
    return rewriting->Take(rules, hot, writer, tally, head, piece);
  };
  ReadStatus status = reader->ForEachPiece<Units, CrEnds>(take, err);
  if (status == ReadStatus::kEnd && !rewriting->Finish(rules, hot, writer, tally, head)) {
    status = ReadStatus::kStopped;
  }
  if (status == ReadStatus::kStopped && rewriting->refusal.fault != Fault::kNone) {
    *err = rewriting->refusal;
    return ReadStatus::kError;
  }
  return status;
}

template <class Units>
ReadStatus RewriteUnits(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                        bool cr_line_ends, LineTally* tally, HeldHead* head, Rewriting* rewriting,
                        Error* err) {
  if (cr_line_ends)
    return RewritePieces<Units, true>(reader, rules, writer, tally, head, rewriting, err);
  return RewritePieces<Units, false>(reader, rules, writer, tally, head, rewriting, err);
}

/// RewriteUnits, one piece of the input at a time, as StepUnits.
template <class Units, bool CrEnds>
ReadStatus StepRewriting(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                         LineTally* tally, HeldHead* head, Rewriting* rewriting, LinePiece* out,
                         Error* err) {
  const HeadRules hot(rules);
  bool refused = false;
  const auto step = [&](const LinePiece& piece) {
    *out = piece;
    refused = !rewriting->Take(rules, hot, writer, tally, head, piece);
    return false;  // one piece only
  };
  ReadStatus status = reader->ForEachPiece<Units, CrEnds>(step, err);
  if (status == ReadStatus::kStopped && !refused) return ReadStatus::kPiece;
  if (status == ReadStatus::kEnd && !rewriting->Finish(rules, hot, writer, tally, head)) {
    status = ReadStatus::kStopped;
  }
  if (status == ReadStatus::kStopped && rewriting->refusal.fault != Fault::kNone) {
    *err = rewriting->refusal;
    return ReadStatus::kError;
  }
  return status;
}

template <class Units>
ReadStatus StepRewritingUnits(TextLineReader* reader, const LineRules& rules,
                              TextLineWriter* writer, bool cr_line_ends, LineTally* tally,
                              HeldHead* head, Rewriting* rewriting, LinePiece* out, Error* err) {
  if (cr_line_ends)
    return StepRewriting<Units, true>(reader, rules, writer, tally, head, rewriting, out, err);
  return StepRewriting<Units, false>(reader, rules, writer, tally, head, rewriting, out, err);
}

}  // namespace

CopyEncoding CopyEncodingOf(const Detection& detection, const Settings& settings) {
  CopyEncoding copy{detection.encoding, detection.bom_size > 0, true};
  switch (settings.output_encoding) {
    case OutputEncoding::kSame:
      return copy;
    case OutputEncoding::kShiftJis:
      copy = {Encoding::kShiftJis, false, false};
      break;
    case OutputEncoding::kEucJp:
      copy = {Encoding::kEucJp, false, false};
      break;
    case OutputEncoding::kUtf8:
      copy = {Encoding::kUtf8, false, false};
      break;
    case OutputEncoding::kUtf8Bom:
      copy = {Encoding::kUtf8, true, false};
      break;
    case OutputEncoding::kUtf16Le:
      copy = {Encoding::kUtf16Le, true, false};
      break;
    case OutputEncoding::kUtf16Be:
      copy = {Encoding::kUtf16Be, true, false};
      break;
  }
  // The input's own encoding, and its mark as it has it: nothing to do.
  copy.same = copy.encoding == detection.encoding && copy.bom == (detection.bom_size > 0);
  return copy;
}

TextFormatter::TextFormatter() = default;
TextFormatter::~TextFormatter() = default;
template <class Units, bool Tally>
bool FormatPieceAside(unsigned char* bytes, std::size_t end, TextLineReader::Place* place,
                      const LineRules& rules, TextLineWriter* writer, LineTally* tally) {
  LinePiece piece;
  TextLineReader::Cut<Units, false>(bytes, end, place, &piece);
  return FormatPieceWithDefaults<Units, Tally>(rules, writer, tally, piece);
}

#define PARAINDENT_ASIDE(Units)                                                                    \
  template bool FormatPieceAside<Units, false>(unsigned char*, std::size_t,                        \
                                               TextLineReader::Place*, const LineRules&,           \
                                               TextLineWriter*, LineTally*);                       \
  template bool FormatPieceAside<Units, true>(unsigned char*, std::size_t, TextLineReader::Place*, \
                                              const LineRules&, TextLineWriter*, LineTally*);
PARAINDENT_ASIDE(ByteUnits)
PARAINDENT_ASIDE(Utf16LeUnits)
PARAINDENT_ASIDE(Utf16BeUnits)
#undef PARAINDENT_ASIDE

const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::kSse2:
      return "sse2";
    case Kernel::kAvx2:
      return "avx2";
    case Kernel::kWasmSimd:
      return "wasm-simd";
    case Kernel::kScalar:
      break;
  }
  return "scalar";
}

bool KernelRuns(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return true;
    case Kernel::kSse2:
#if defined(PARAINDENT_SSE2_KERNEL)
      return true;
#else
      return false;
#endif
    case Kernel::kAvx2:
#if defined(PARAINDENT_AVX2_KERNEL)
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case Kernel::kWasmSimd:
#if defined(PARAINDENT_WASM_KERNEL)
      return true;
#else
      return false;
#endif
  }
  return false;
}

Kernel BestKernel() {
  for (const Kernel kernel : {Kernel::kAvx2, Kernel::kWasmSimd, Kernel::kSse2}) {
    if (KernelRuns(kernel)) return kernel;
  }
  return Kernel::kScalar;
}

bool UseKernel(Kernel kernel) {
  if (!KernelRuns(kernel)) return false;
  ChosenKernel().store(kernel, std::memory_order_relaxed);
  return true;
}

Kernel CurrentKernel() { return ChosenKernel().load(std::memory_order_relaxed); }

bool TextFormatter::Start(TextLineReader* reader, const Detection& detection,
                          const Settings& settings, TextLineWriter* writer, LineTally* tally,
                          Error* err) {
  reader_ = reader;
  writer_ = writer;
  tally_ = tally;
  encoding_ = detection.encoding;
  cr_line_ends_ = detection.cr_line_ends;
  const CopyEncoding copy = CopyEncodingOf(detection, settings);
  rules_ = LineRules(copy.encoding, settings);
  head_ = HeldHead{};
  rewriting_.reset();
  auto rewriting = std::make_unique<Rewriting>(settings);
  if (!copy.same || rewriting->rules.active()) {
    rewriting->input = detection.encoding;
    rewriting->output = copy.encoding;
    const EncodingTable& table = TableOf(copy.encoding);
    rewriting->max_piece = MaxPieceSize / table.unit * table.unit;
    // The rewritten text is reserved room for a piece's characters and what
    // the rules add to them, so that it grows only for a rare line.
    rewriting->rewritten.reserve(2 * LineBufferSize);
    const bool crlf = !rules_.lf;
    switch (copy.encoding) {
      case Encoding::kUtf16Le:
        ChooseEmit<Utf16LeUnits>(tally, crlf, &rewriting->emit, &rewriting->emit_end);
        break;
      case Encoding::kUtf16Be:
        ChooseEmit<Utf16BeUnits>(tally, crlf, &rewriting->emit, &rewriting->emit_end);
        break;
      default:
        ChooseEmit<ByteUnits>(tally, crlf, &rewriting->emit, &rewriting->emit_end);
        break;
    }
    rewriting_ = std::move(rewriting);
  }
  const unsigned char* bytes;
  std::size_t size;
  bool whole;
  if (!reader->Head(detection.bom_size, &bytes, &size, &whole, err)) return false;
  if (!rewriting_) {
    // The byte-order mark goes first, as it is; the first line's indent follows it.
    writer->WriteVerbatim(bytes, detection.bom_size);
  } else if (copy.bom) {
    const EncodingTable& table = TableOf(copy.encoding);
    writer->WriteVerbatim(table.bom, table.bom_size);
  }
  reader->StartText(detection.bom_size, detection.encoding, detection.cr_line_ends);
  return true;
}

ReadStatus TextFormatter::Continue(Error* err) {
  ReadStatus status;
  if (rewriting_) {
    Rewriting* const rewriting = rewriting_.get();
    switch (encoding_) {
      case Encoding::kUtf16Le:
        status = RewriteUnits<Utf16LeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_,
                                            rewriting, err);
        break;
      case Encoding::kUtf16Be:
        status = RewriteUnits<Utf16BeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_,
                                            rewriting, err);
        break;
      default:
        status = RewriteUnits<ByteUnits>(reader_, rules_, writer_, cr_line_ends_, tally_, &head_,
                                         rewriting, err);
        break;
    }
    return status == ReadStatus::kStopped ? ReadStatus::kEnd : status;
  }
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
  if (rewriting_) {
    switch (encoding_) {
      case Encoding::kUtf16Le:
        return StepRewritingUnits<Utf16LeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_,
                                                &head_, rewriting_.get(), piece, err);
      case Encoding::kUtf16Be:
        return StepRewritingUnits<Utf16BeUnits>(reader_, rules_, writer_, cr_line_ends_, tally_,
                                                &head_, rewriting_.get(), piece, err);
      default:
        return StepRewritingUnits<ByteUnits>(reader_, rules_, writer_, cr_line_ends_, tally_,
                                             &head_, rewriting_.get(), piece, err);
    }
  }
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
