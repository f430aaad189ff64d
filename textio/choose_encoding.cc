#include "textio/choose_encoding.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr unsigned char Lf = 0x0A, Cr = 0x0D;

/// How many of the `size` bytes come before the text's end mark, in whole
/// units of `encoding`: all of them when there is none.
std::size_t TextSize(const unsigned char* bytes, std::size_t size, Encoding encoding) {
  const EncodingTable& table = TableOf(encoding);
  const std::size_t whole = size / table.unit * table.unit;
  const std::size_t mark = FindEndMark(table, bytes, whole);
  return mark < whole ? mark : size;
}

/// Counts the line ends of a text given a part at a time, as the reader will
/// cut its lines, both ways: LF (and CR LF) alone, or CR as well.
class LineCounter {
 public:
  explicit LineCounter(Encoding encoding)
      : unit_(TableOf(encoding).unit), low_(unit_ == 2 && TableOf(encoding).big_endian ? 1 : 0) {}

  /// Whole units.
  void Add(const unsigned char* bytes, std::size_t size) {
    for (std::size_t at = 0; at + unit_ <= size; at += unit_) {
      const bool narrow = unit_ == 1 || bytes[at + 1 - low_] == 0;
      const unsigned char value = narrow ? bytes[at + low_] : 0;
      if (value == Lf) {
        ++lf_lines_;
        if (!after_cr_) ++cr_lines_;  // a CR LF pair is one line end
      } else if (value == Cr) {
        ++cr_lines_;
      }
      after_cr_ = value == Cr;
    }
  }

  std::uint64_t Lines(bool cr_line_ends) const { return cr_line_ends ? cr_lines_ : lf_lines_; }

 private:
  std::size_t unit_, low_;
  bool after_cr_ = false;
  std::uint64_t lf_lines_ = 0, cr_lines_ = 0;
};

/// Whether `bytes` hold anything but CR and LF.
bool HoldsMoreThanLineEnds(const unsigned char* bytes, std::size_t size) {
  return std::any_of(bytes, bytes + size,
                     [](unsigned char byte) { return byte != Lf && byte != Cr; });
}

}  // namespace

/// Where a choice under way stands between calls: JudgeText's walk over the
/// text, which a source that can start again lets pass over ASCII for good
/// (the reader is then no longer at the text's start), and its outcome once
/// it is made.
struct ChoiceProgress {
  LineCounter passed{Encoding::kShiftJis};  // the text passed over, when it was
  bool skipped = false;                     // bytes were passed over: the reader is past the start
  bool cr_known = false;
  bool lines_hold_text = false;  // the ASCII passed over holds more than line ends
  std::size_t want = DetectionWindow + 4;
  bool judged = false;
  Detection judgement;
  bool doubtful = false;
};

namespace {

/// The plausible choice among Shift_JIS, UTF-8 and EUC-JP, for an input with
/// no mark and no NUL, on the window that starts at its first byte of 0x80
/// or more. Line ends and ASCII are the same in all three, so the head tells
/// them, and what is passed over on the way is counted in single bytes.
/// `doubtful` says that the choice is weak, sees ill-formed bytes, or rests
/// on nothing that Japanese text is made of. kLater keeps its place in
/// `progress`, and a choice made is kept there too: called again, it goes
/// on, or gives the same choice.
Choice JudgeText(TextLineReader* reader, ChoiceProgress* progress, Detection* detection,
                 bool* doubtful, Error* err) {
  // The window, and up to 3 bytes more that finish a character its edge cuts.
  constexpr std::size_t Reach = DetectionWindow + 3;
  ChoiceProgress& at = *progress;
  Detection& judged = at.judgement;
  while (!at.judged) {
    const unsigned char* head;
    std::size_t size;
    bool whole, waiting;
    if (!reader->Head(at.want, &head, &size, &whole, &waiting, err)) return Choice::kRefused;
    if (waiting) return Choice::kLater;
    const std::size_t text = TextSize(head, size, Encoding::kShiftJis);
    const bool ends = whole || text < size;
    if (!at.cr_known) {
      // From the text's start, before anything is passed over.
      judged.cr_line_ends =
          UsesCrLineEnds(head, std::min(text, DetectionWindow), Encoding::kShiftJis);
      at.cr_known = true;
    }
    const std::size_t first = FirstNonAscii(head, text);
    if (first < text) {
      // The whole window and the byte after it (an end mark right after it
      // ends the text there), if the input has them and the head can hold them.
      if (!ends && size < first + Reach + 1) {
        if (first + Reach + 1 <= TextLineReader::HeadLimit) {
          at.want = first + Reach + 1;
          continue;
        }
        if (reader->CanRestart()) {
          at.passed.Add(head, first);
          reader->Discard(first);
          at.skipped = true;
          at.want = Reach + 1;
          continue;
        }
      }
      const std::size_t window = std::min(text - first, Reach);
      const Judgement judgement = JudgeWindow(head + first, window, ends && text - first <= Reach);
      judged.encoding = judgement.encoding;
      judged.guessed = judgement.weak;
      at.doubtful = judgement.weak || judgement.ill_formed.count > 0 || !judgement.evidence;
      // Only UTF-8 is warned of: in a byte encoding of Japanese, codes that
      // are no character (a vendor's own, say) come and go as a matter of course.
      if (judgement.encoding == Encoding::kUtf8 && judgement.ill_formed.count > 0) {
        at.passed.Add(head, first + judgement.ill_formed.first);
        judged.ill_formed = judgement.ill_formed.count;
        judged.ill_formed_line = at.passed.Lines(judged.cr_line_ends) + 1;
      }
      at.judged = true;
      break;
    }
    // ASCII to its end: Shift_JIS, as ever, and a copy whose indents are in
    // it though nothing said so. A text of line ends alone, or none, has no
    // indent to write: nothing to say.
    if (!at.lines_hold_text) at.lines_hold_text = HoldsMoreThanLineEnds(head, text);
    if (ends) {
      judged.ascii_only = at.lines_hold_text;
      at.judged = true;
      break;
    }
    if (at.want < TextLineReader::HeadLimit) {
      at.want = TextLineReader::HeadLimit;
      continue;
    }
    // A head full of ASCII. A source that can start again is read on; the
    // others were read ahead as far as they may be, and the choice is made
    // as if the text were ASCII to its end, with a warning.
    if (!reader->CanRestart()) {
      judged.guessed = true;
      at.judged = true;
      break;
    }
    at.passed.Add(head, size);
    reader->Discard(size);
    at.skipped = true;
  }
  if (at.skipped) {
    if (!reader->Restart()) {
      *err = Error(Fault::kRewindFailed);
      return Choice::kRefused;
    }
    at.skipped = false;
  }
  *detection = judged;
  *doubtful = at.doubtful;
  return Choice::kChosen;
}

/// The head the choice looks at: the window and the 4 bytes after it, or
/// all the input has. kLater when the source paused short of it (the choice
/// never rests on a head cut short by a pause), kRefused with `err` set when
/// it could not be read.
Choice TakeHead(TextLineReader* reader, const unsigned char** head, std::size_t* size, bool* whole,
                Error* err) {
  bool waiting;
  if (!reader->Head(DetectionWindow + 4, head, size, whole, &waiting, err)) return Choice::kRefused;
  return waiting ? Choice::kLater : Choice::kChosen;
}

/// The choice for an input with no mark when nothing is named: UTF-16 told
/// by its NUL bytes or its characters, no text at all (refused), or the
/// plausible byte encoding. `by_bytes` says that JudgeText made the choice,
/// and with it settled the line ends and the ill-formed bytes. `detection`
/// is a fresh one.
Choice DetectUnmarked(TextLineReader* reader, ChoiceProgress* progress, Detection* detection,
                      bool* by_bytes, Error* err) {
  const unsigned char* head;
  std::size_t size;
  bool whole;
  *by_bytes = false;
  if (const Choice taken = TakeHead(reader, &head, &size, &whole, err); taken != Choice::kChosen)
    return taken;
  // NULs are looked for on the raw bytes, before an end mark cuts anything.
  switch (LookForNul(head, std::min(size, DetectionWindow))) {
    case NulReading::kNotText:
      *err = Error(Fault::kNotText);
      return Choice::kRefused;
    case NulReading::kUtf16Le:
      detection->encoding = Encoding::kUtf16Le;
      detection->utf16_without_mark = true;
      return Choice::kChosen;
    case NulReading::kUtf16Be:
      detection->encoding = Encoding::kUtf16Be;
      detection->utf16_without_mark = true;
      return Choice::kChosen;
    case NulReading::kNone:
      break;
  }
  bool doubtful = false;
  const Choice judged = JudgeText(reader, progress, detection, &doubtful, err);
  if (judged != Choice::kChosen) return judged;
  *by_bytes = true;
  if (!doubtful) return Choice::kChosen;
  // Bytes that read as no Japanese may be UTF-16 with no NUL in its window
  // (kana and kanji, no ASCII, no indent) and no line end: its units tell,
  // before a copy is made that puts a Shift_JIS indent before UTF-16 text.
  if (const Choice taken = TakeHead(reader, &head, &size, &whole, err); taken != Choice::kChosen)
    return taken;
  const NulReading units = ReadUtf16ByCharacters(head, std::min(size, DetectionWindow));
  if (units == NulReading::kNone) return Choice::kChosen;
  *detection = Detection{};
  detection->encoding = units == NulReading::kUtf16Le ? Encoding::kUtf16Le : Encoding::kUtf16Be;
  detection->utf16_without_mark = true;
  *by_bytes = false;
  return Choice::kChosen;
}

}  // namespace

EncodingChoice::EncodingChoice() : progress_(std::make_unique<ChoiceProgress>()) {}
EncodingChoice::~EncodingChoice() = default;

void EncodingChoice::Reset() { *progress_ = ChoiceProgress{}; }

Choice EncodingChoice::Choose(TextLineReader* reader, const std::optional<NamedEncoding>& named,
                              Detection* detection, Error* err) {
  if (progress_->skipped) {
    // The reader is past the text's start, passing over ASCII: that goes on
    // first, and puts the reader back at the start; the choice is then made
    // again from the top, where the judgement comes out as it was kept.
    Detection judged;
    bool doubtful;
    const Choice judging = JudgeText(reader, progress_.get(), &judged, &doubtful, err);
    if (judging != Choice::kChosen) return judging;
  }
  Detection chosen;
  const unsigned char* head;
  std::size_t size;
  bool whole;
  if (const Choice taken = TakeHead(reader, &head, &size, &whole, err); taken != Choice::kChosen)
    return taken;
  std::optional<Encoding> marked;
  switch (FindByteOrderMark(head, size)) {
    case ByteOrderMark::kUtf32:
      *err = Error(Fault::kUtf32);
      return Choice::kRefused;
    case ByteOrderMark::kUtf8:
      marked = Encoding::kUtf8;
      break;
    case ByteOrderMark::kUtf16Le:
      marked = Encoding::kUtf16Le;
      break;
    case ByteOrderMark::kUtf16Be:
      marked = Encoding::kUtf16Be;
      break;
    case ByteOrderMark::kNone:
      break;
  }
  bool by_bytes = false;
  if (named) {
    Encoding encoding = named->encoding;
    if (named->order_from_mark && marked && TableOf(*marked).unit == 2) encoding = *marked;
    if (marked && encoding != *marked) {
      *err = Error(Fault::kMarkContradicts,
                   {TableOf(*marked).display_name,
                    named->order_from_mark ? "UTF-16" : TableOf(encoding).display_name});
      return Choice::kRefused;
    }
    chosen.encoding = encoding;
    if (!marked && TableOf(encoding).unit == 1 &&
        LookForNul(head, std::min(size, DetectionWindow)) != NulReading::kNone) {
      *err = Error(Fault::kNotText);
      return Choice::kRefused;
    }
    if (!marked) {
      // What the text would be read as had nothing been named. The copy is
      // made as named all the same (the user may know better); a choice made
      // on evidence, not a weak one, is worth telling the user of.
      Detection unnamed;
      bool unnamed_by_bytes;
      Error why;
      switch (DetectUnmarked(reader, progress_.get(), &unnamed, &unnamed_by_bytes, &why)) {
        case Choice::kChosen:
          if (unnamed.encoding != encoding && !unnamed.guessed && !unnamed.ascii_only) {
            chosen.reads_as = unnamed.encoding;
          }
          break;
        case Choice::kLater:
          return Choice::kLater;
        case Choice::kRefused:
          if (why.fault != Fault::kNotText) {
            *err = why;
            return Choice::kRefused;
          }
          break;
      }
    }
  } else if (marked) {
    chosen.encoding = *marked;
  } else {
    const Choice unmarked = DetectUnmarked(reader, progress_.get(), &chosen, &by_bytes, err);
    if (unmarked != Choice::kChosen) return unmarked;
  }
  if (marked) chosen.bom_size = TableOf(*marked).bom_size;
  if (!by_bytes) {
    // What the text's first 64 KiB say of its line ends and, in UTF-8 and
    // UTF-16, of ill-formed bytes; and, after a UTF-8 mark, of NULs, which
    // no text in a byte encoding holds. The head is taken again: the
    // judging may have read further on.
    if (const Choice taken = TakeHead(reader, &head, &size, &whole, err); taken != Choice::kChosen)
      return taken;
    const unsigned char* text = head + chosen.bom_size;
    if (marked && TableOf(chosen.encoding).unit == 1 &&
        std::memchr(text, 0, std::min(size - chosen.bom_size, DetectionWindow)) != nullptr) {
      *err = Error(Fault::kNotText);
      return Choice::kRefused;
    }
    const std::size_t text_size = TextSize(text, size - chosen.bom_size, chosen.encoding);
    const bool ends = whole || text_size < size - chosen.bom_size;
    chosen.cr_line_ends =
        UsesCrLineEnds(text, std::min(text_size, DetectionWindow), chosen.encoding);
    IllFormed ill;
    if (TableOf(chosen.encoding).unit == 2) {
      const std::size_t window = std::min(text_size, DetectionWindow + 2);
      ill = CheckUtf16(text, window, chosen.encoding, ends && text_size == window);
    } else if (chosen.encoding == Encoding::kUtf8) {
      const std::size_t window = std::min(text_size, DetectionWindow + 3);
      ill = CheckUtf8(text, window, ends && text_size == window);
    }
    if (ill.count > 0) {
      LineCounter lines(chosen.encoding);
      lines.Add(text, ill.first);
      chosen.ill_formed = ill.count;
      chosen.ill_formed_line = lines.Lines(chosen.cr_line_ends) + 1;
    }
  }
  *detection = chosen;
  return Choice::kChosen;
}

bool ChooseEncoding(TextLineReader* reader, const std::optional<NamedEncoding>& named,
                    Detection* detection, Error* err) {
  EncodingChoice choice;
  switch (choice.Choose(reader, named, detection, err)) {
    case Choice::kChosen:
      return true;
    case Choice::kLater:
      // Only a source that may say ReadLater does, and its caller makes an
      // EncodingChoice of its own to carry the choice on.
      *err = Error(Fault::kInputOutput);
      return false;
    case Choice::kRefused:
      break;
  }
  return false;
}

std::vector<Error> WarningsOf(const Detection& detection, const TextEnd& end) {
  const EncodingTable& table = TableOf(detection.encoding);
  std::vector<Error> warnings;
  if (detection.guessed) warnings.push_back(Error(Fault::kGuessedEncoding, {table.display_name}));
  if (detection.ascii_only) {
    warnings.push_back(Error(Fault::kNoJapanese, {table.display_name}));
  }
  if (detection.reads_as) {
    warnings.push_back(Error(Fault::kNamedEncodingContradicted,
                             {table.display_name, TableOf(*detection.reads_as).display_name}));
  }
  if (detection.utf16_without_mark) {
    warnings.push_back(Error(Fault::kUtf16WithoutMark, {table.display_name, table.name}));
  }
  if (detection.ill_formed > 0) {
    warnings.push_back(
        Error(Fault::kIllFormedBytes, {std::to_string(detection.ill_formed_line),
                                       table.display_name, std::to_string(detection.ill_formed)}));
  }
  if (end.at_mark && !end.only_marks_after) {
    warnings.push_back(Error(Fault::kTextCutAtEndMark, {std::to_string(end.mark_offset + 1),
                                                        std::to_string(end.bytes_after)}));
  }
  return warnings;
}
