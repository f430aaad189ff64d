#include "textio/detection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/utf8.h"

namespace {

// How plausible a character is as part of a Japanese text, in points. The
// reading of the window with the most points wins; an ill-formed sequence
// takes IllFormedPenalty away. The weights are not probabilities, but they follow
// what separates the encodings in practice:
// - kana are the surest sign: a Japanese text is mostly hiragana, and a text
//   in another encoding seldom reads as kana for long;
// - almost any two bytes read as some kanji in Shift_JIS, so a kanji there is
//   no evidence; in EUC-JP it is weak evidence, and ideographic punctuation
//   (、。「」) a little stronger;
// - a well-formed UTF-8 character of three or four bytes is strong evidence
//   whatever it is: random bytes seldom form one;
// - well-formed codes that no text holds (unassigned rows, the user-defined
//   area) count a little against.
constexpr int KanaPoints = 3;
constexpr int PunctuationPoints = 2;
constexpr int KanjiPoints = 1;
constexpr int ShiftJisKanjiPoints = 0;
constexpr int WidePoints = 3;
constexpr int RarePoints = -2;
// An EUC-JP pair that Shift_JIS reads as two likely halfwidth katakana (ｱｲ,
// B1 B2, is a kanji in EUC-JP) is no evidence either way: EUC-JP is chosen
// only on pairs that halfwidth katakana would not make, so that a text in
// halfwidth katakana stays Shift_JIS.
constexpr int HalfwidthLikePoints = 0;
// An ill-formed sequence: heavy, but a few of them in a text that reads well
// otherwise (a Latin-1 byte pasted into UTF-8) do not outweigh it.
constexpr int IllFormedPenalty = 8;
// A choice that leads the next reading by fewer points than this (three kana
// or so) is weak: a short text that two encodings read about as well.
constexpr long long WeakMargin = 8;

// The points of any one step lie in [LeastPoints, MostPoints].
constexpr int LeastPoints = RarePoints;
constexpr int MostPoints = KanaPoints;

/// What one byte does to one reading of the window.
struct Step {
  std::uint32_t next = 0;  // the state after the byte; 0 between characters
  int points = 0;          // what the character it ends adds to the reading
  int bad = 0;             // ill-formed sequences it ends: the character it could not
                           // continue, and the byte itself when that cannot start one
  bool restart = false;    // it could not continue the character, and was read again as
                           // the start of the next
};

using StepFunction = Step (*)(std::uint32_t state, unsigned byte);

constexpr bool In(unsigned byte, unsigned low, unsigned high) {
  return byte >= low && byte <= high;
}

/// The step of a byte that cannot continue the character begun: that
/// character is ill-formed, and the byte starts the next.
constexpr Step Restart(StepFunction step, unsigned byte) {
  Step result = step(0, byte);
  result.bad += 1;
  result.restart = true;
  return result;
}

// Shift_JIS as Windows code page 932 has it (Notepad's "ANSI" on a Japanese
// system): ASCII, halfwidth katakana A1–DF, and pairs of a lead byte 81–9F or
// E0–FC and a trail byte 40–7E or 80–FC. States: which lead byte is waiting.
enum : std::uint32_t {
  kSjisStart,
  kSjis81,          // symbols and punctuation
  kSjis82,          // fullwidth digits and letters, hiragana
  kSjis83,          // katakana, Greek
  kSjis84,          // Cyrillic, box drawing
  kSjis87,          // NEC's row 13: circled numbers, units
  kSjisKanji,       // 89–9F, E0–E9, ED–EE, FA–FB
  kSjis88,          // kanji from 88 9F
  kSjisEa,          // kanji to EA A4
  kSjisFc,          // kanji to FC 4B
  kSjisUnassigned,  // 85–86, EB–EC, EF, and the user-defined F0–F9
  kSjisStates
};

constexpr Step ShiftJisStep(std::uint32_t state, unsigned byte) {
  if (state == kSjisStart) {
    if (byte < 0x80 || In(byte, 0xA1, 0xDF)) return {};  // halfwidth katakana: no evidence
    if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) return {kSjisStart, 0, 1};
    switch (byte) {
      case 0x81:
        return {kSjis81};
      case 0x82:
        return {kSjis82};
      case 0x83:
        return {kSjis83};
      case 0x84:
        return {kSjis84};
      case 0x87:
        return {kSjis87};
      case 0x88:
        return {kSjis88};
      case 0xEA:
        return {kSjisEa};
      case 0xFC:
        return {kSjisFc};
      case 0x85:
      case 0x86:
      case 0xEB:
      case 0xEC:
      case 0xEF:
        return {kSjisUnassigned};
      default:
        return {In(byte, 0xF0, 0xF9) ? kSjisUnassigned : kSjisKanji};
    }
  }
  if (byte < 0x40 || byte == 0x7F || byte > 0xFC) return Restart(ShiftJisStep, byte);
  int points = RarePoints;
  switch (state) {
    case kSjis81:
      points = byte <= 0xAC ? PunctuationPoints : 0;
      break;
    case kSjis82:
      if (In(byte, 0x9F, 0xF1))
        points = KanaPoints;
      else if (In(byte, 0x4F, 0x58) || In(byte, 0x60, 0x79) || In(byte, 0x81, 0x9A))
        points = 0;
      break;
    case kSjis83:
      if (byte <= 0x96)
        points = KanaPoints;
      else if (In(byte, 0x9F, 0xB6) || In(byte, 0xBF, 0xD6))
        points = 0;
      break;
    case kSjis84:
      if (byte <= 0x60 || In(byte, 0x70, 0x91) || In(byte, 0x9F, 0xBE)) points = 0;
      break;
    case kSjis87:
      if (byte <= 0x9C) points = 0;
      break;
    case kSjisKanji:
      points = ShiftJisKanjiPoints;
      break;
    case kSjis88:
      if (byte >= 0x9F) points = ShiftJisKanjiPoints;
      break;
    case kSjisEa:
      if (byte <= 0xA4) points = ShiftJisKanjiPoints;
      break;
    case kSjisFc:
      if (byte <= 0x4B) points = ShiftJisKanjiPoints;
      break;
    default:
      break;  // unassigned
  }
  return {kSjisStart, points};
}

// UTF-8 as textio/utf8.h reads it. States: how many continuation bytes are
// still wanted, and of what range.
enum : std::uint32_t {
  kUtf8Start,
  kUtf8LastOfTwo,  // 80–BF, ending a character of two bytes
  kUtf8Last,       // 80–BF, ending a character of three or four bytes
  kUtf8Two,        // 80–BF, then one more
  kUtf8E0,         // A0–BF (below is overlong), then one more
  kUtf8Ed,         // 80–9F (above are the surrogates), then one more
  kUtf8Three,      // 80–BF, then two more
  kUtf8F0,         // 90–BF (below is overlong), then two more
  kUtf8F4,         // 80–8F (above is past U+10FFFF), then two more
  kUtf8States
};

/// The state after a lead byte, which its size and the range of the byte
/// after it tell.
constexpr std::uint32_t Utf8StateAfter(const Utf8Lead& lead) {
  const bool low_narrowed = lead.low != Utf8Lead{}.low;
  const bool high_narrowed = lead.high != Utf8Lead{}.high;
  switch (lead.size) {
    case 2:
      return kUtf8LastOfTwo;
    case 3:
      return low_narrowed ? kUtf8E0 : high_narrowed ? kUtf8Ed : kUtf8Two;
    case 4:
      return low_narrowed ? kUtf8F0 : high_narrowed ? kUtf8F4 : kUtf8Three;
    default:
      return kUtf8Start;
  }
}

/// The range of the byte each state wants: that of the leads that lead to
/// it, or any continuation byte.
constexpr std::array<Utf8Lead, kUtf8States> Utf8Wanted = [] {
  std::array<Utf8Lead, kUtf8States> wanted{};
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    const Utf8Lead lead = Utf8LeadOf(static_cast<unsigned char>(byte));
    if (lead.size > 1) wanted[Utf8StateAfter(lead)] = lead;
  }
  return wanted;
}();

constexpr Step Utf8Step(std::uint32_t state, unsigned byte) {
  if (state == kUtf8Start) {
    if (byte < 0x80) return {};
    const Utf8Lead lead = Utf8LeadOf(static_cast<unsigned char>(byte));
    if (lead.size == 0) return {kUtf8Start, 0, 1};  // a continuation byte alone, C0–C1, F5–FF
    return {Utf8StateAfter(lead)};
  }
  if (!In(byte, Utf8Wanted[state].low, Utf8Wanted[state].high)) return Restart(Utf8Step, byte);
  switch (state) {
    case kUtf8LastOfTwo:
      return {};  // Latin, Greek, Cyrillic: no evidence
    case kUtf8Last:
      return {kUtf8Start, WidePoints};
    case kUtf8Two:
    case kUtf8E0:
    case kUtf8Ed:
      return {kUtf8Last};
    default:
      return {kUtf8Two};
  }
}

// EUC-JP as eucJP-ms has it: ASCII, pairs of two bytes A1–FE, 8E and a
// halfwidth katakana A1–DF, and 8F and a pair (JIS X 0212). States: which
// lead byte is waiting.
enum : std::uint32_t {
  kEucStart,
  kEucA1,          // punctuation and symbols
  kEucKana,        // A4 hiragana, A5 katakana
  kEucSymbols,     // A2–A3, A6–A8, AD: symbols, digits and letters, Greek, Cyrillic
  kEucKanjiLow,    // B0–DF, which with a trail byte A1–DF reads as halfwidth katakana
  kEucKanjiHigh,   // E0–F4, and the IBM extensions F9–FC
  kEucUnassigned,  // A9–AC, AE–AF, and the user-defined F5–F8, FD–FE
  kEucHalfwidth,   // after 8E
  kEucX0212,       // after 8F
  kEucX0212Trail,  // after 8F and a lead byte
  kEucStates
};

constexpr Step EucJpStep(std::uint32_t state, unsigned byte) {
  if (state == kEucStart) {
    if (byte < 0x80) return {};
    if (byte == 0x8E) return {kEucHalfwidth};
    if (byte == 0x8F) return {kEucX0212};
    if (byte == 0xA1) return {kEucA1};
    if (byte == 0xA4 || byte == 0xA5) return {kEucKana};
    if (In(byte, 0xA2, 0xA3) || In(byte, 0xA6, 0xA8) || byte == 0xAD) return {kEucSymbols};
    if (In(byte, 0xA9, 0xAF) || In(byte, 0xF5, 0xF8) || In(byte, 0xFD, 0xFE)) {
      return {kEucUnassigned};
    }
    if (In(byte, 0xB0, 0xDF)) return {kEucKanjiLow};
    if (In(byte, 0xE0, 0xFC)) return {kEucKanjiHigh};
    return {kEucStart, 0, 1};  // 80–8D, 90–A0, FF
  }
  if (state == kEucHalfwidth) {
    return In(byte, 0xA1, 0xDF) ? Step{} : Restart(EucJpStep, byte);
  }
  if (!In(byte, 0xA1, 0xFE)) return Restart(EucJpStep, byte);
  // Which pairs read as likely halfwidth katakana in Shift_JIS: a letter
  // (A6–DF) and anything of A1–DF, or halfwidth punctuation (A1–A5: ｡｢｣､･)
  // and a letter (A6–DD). ｡｢ (A1 A2) is no text, but 、 in EUC-JP.
  const bool likely_after_letter = byte <= 0xDF;
  const bool likely_after_punctuation = In(byte, 0xA6, 0xDD);
  switch (state) {
    case kEucA1:
      return {kEucStart, likely_after_punctuation ? HalfwidthLikePoints : PunctuationPoints};
    case kEucKana:
      return {kEucStart, likely_after_punctuation ? HalfwidthLikePoints : KanaPoints};
    case kEucSymbols:
      return {};
    case kEucKanjiLow:
      return {kEucStart, likely_after_letter ? HalfwidthLikePoints : KanjiPoints};
    case kEucKanjiHigh:
      return {kEucStart, KanjiPoints};
    case kEucUnassigned:
      return {kEucStart, RarePoints};
    case kEucX0212:
      return {kEucX0212Trail};
    default:
      return {};  // a JIS X 0212 character: well-formed, rare
  }
}

// The readings run from tables built from the step functions, one 64-bit
// entry for each state and byte: bits 0–23 the points plus PointsBias (never
// negative), bits 24–47 the ill-formed sequences, bits 48–63 where the next
// state's entries begin (the state × 256). A reading adds up its entries in
// one 64-bit sum, whose two lower fields cannot overflow within a window and
// whose top field, never read, overflows out of the top harmlessly.
constexpr unsigned BadShift = 24;
constexpr unsigned RowShift = 48;
constexpr std::uint64_t PointsMask = (std::uint64_t{1} << BadShift) - 1;
constexpr std::uint64_t BadMask = (std::uint64_t{1} << (RowShift - BadShift)) - 1;
constexpr int PointsBias = -LeastPoints;
static_assert((DetectionWindow + 3) * (MostPoints + PointsBias) <= PointsMask);
static_assert((DetectionWindow + 3) * 2 <= BadMask);
// Bytes between two looks at whether the answer is certain.
constexpr std::size_t Block = 1024;

template <std::uint32_t States>
constexpr std::array<std::uint64_t, States * 256> BuildTable(StepFunction step) {
  std::array<std::uint64_t, States * 256> table{};
  for (std::uint32_t state = 0; state < States; ++state) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const Step s = step(state, byte);
      table[state * 256 + byte] = static_cast<std::uint64_t>(s.points + PointsBias) |
                                  static_cast<std::uint64_t>(s.bad) << BadShift |
                                  static_cast<std::uint64_t>(s.next) * 256 << RowShift;
    }
  }
  return table;
}

constexpr auto ShiftJisTable = BuildTable<kSjisStates>(ShiftJisStep);
constexpr auto Utf8Table = BuildTable<kUtf8States>(Utf8Step);
constexpr auto EucJpTable = BuildTable<kEucStates>(EucJpStep);

/// One encoding's reading of the window so far.
struct Reading {
  Encoding encoding;
  StepFunction step;
  const std::uint64_t* table;
  std::uint64_t row = 0;  // the entries of the state it is in: state × 256
  long long points = 0;
  std::size_t bad = 0;
  bool cut = false;  // a character is cut by the end of the bytes given
  // Where to look for the first ill-formed sequence once there is one: a
  // block boundary before which there is none and after which a character
  // begins before the first (the one in progress there ended well before the
  // next boundary, with nothing ill-formed), and the state there. So the
  // look takes a block or two, not the whole window.
  std::size_t scan_at = 0;
  std::uint64_t scan_row = 0;
  std::size_t boundary_at = 0;  // the last block boundary with nothing ill-formed before it
  std::uint64_t boundary_row = 0;

  long long Score() const { return points - IllFormedPenalty * static_cast<long long>(bad); }

  /// Adds the sum of the table entries of `bytes` bytes.
  void Add(std::uint64_t sum, std::size_t bytes) {
    points += static_cast<long long>(sum & PointsMask) - PointsBias * static_cast<long long>(bytes);
    bad += (sum >> BadShift) & BadMask;
  }

  /// Notes a block boundary at `at`, the reading having read to there. One
  /// closer than a character's length to the last is passed over.
  void Boundary(std::size_t at) {
    if (bad > 0 || at < boundary_at + 4) return;
    scan_at = boundary_at;
    scan_row = boundary_row;
    boundary_at = at;
    boundary_row = row;
  }

  /// Reads window[from, to) alone.
  void Run(const unsigned char* window, std::size_t from, std::size_t to) {
    while (from < to) {
      Boundary(from);
      const std::size_t end = std::min(to, from + Block);
      std::uint64_t sum = 0;
      for (std::size_t at = from; at < end; ++at) {
        const std::uint64_t entry = table[row + window[at]];
        sum += entry;
        row = entry >> RowShift;
      }
      Add(sum, end - from);
      from = end;
    }
  }

  /// Finishes the character that the window's edge cuts from the bytes after
  /// it, window[judged, size), and no further.
  void FinishAtEdge(const unsigned char* window, std::size_t judged, std::size_t size) {
    Boundary(judged);
    std::uint32_t state = static_cast<std::uint32_t>(row / 256);
    for (std::size_t at = judged; state != 0 && at < size; ++at) {
      const Step s = step(state, window[at]);
      if (s.restart) {  // the character is ill-formed; the byte after it is not judged
        bad += 1;
        state = 0;
        break;
      }
      points += s.points;
      state = s.next;
    }
    row = state * 256;
    cut = state != 0;
  }

  /// The characters of more than one byte that it reads well in
  /// window[0, judged).
  std::size_t WellFormedCharacters(const unsigned char* window, std::size_t judged) const {
    std::size_t count = 0;
    std::uint64_t at_row = 0;
    for (std::size_t at = 0; at < judged; ++at) {
      const std::uint64_t entry = table[at_row + window[at]];
      const std::uint64_t next = entry >> RowShift;
      count += at_row != 0 && next == 0 && ((entry >> BadShift) & BadMask) == 0;
      at_row = next;
    }
    return count;
  }

  /// Where its first ill-formed sequence starts, the character cut at the
  /// edge or the end included.
  std::size_t FirstIllFormed(const unsigned char* window, std::size_t judged) const {
    std::uint64_t at_row = scan_row;
    std::size_t start = scan_at;  // where the character being read began
    for (std::size_t at = scan_at; at < judged; ++at) {
      if (at_row == 0) start = at;
      const std::uint64_t entry = table[at_row + window[at]];
      if ((entry >> BadShift) & BadMask) return start;
      at_row = entry >> RowShift;
    }
    return start;  // the character at the edge
  }
};

struct Choice {
  int reading;       // index in the readings
  long long margin;  // its score less the best of the others'
};

// The readings' places in JudgeWindow's array.
constexpr int ShiftJisReading = 0, Utf8Reading = 1;

/// Shift_JIS unless UTF-8 or EUC-JP scores higher, with positive evidence:
/// a UTF-8 character of three or four bytes, an EUC-JP kana or kanji pair.
/// Only those give points, so a score above 0 holds one. And well-formed
/// UTF-8 with a character of three or four bytes stays UTF-8 whatever the
/// others score, as it always was (it is weak if they score higher).
Choice Choose(const Reading (&readings)[3]) {
  int best = ShiftJisReading;
  const Reading& utf8 = readings[Utf8Reading];
  if (utf8.bad == 0 && utf8.Score() > 0) {
    best = Utf8Reading;
  } else {
    for (int r = 1; r < 3; ++r) {
      if (readings[r].Score() > 0 && readings[r].Score() > readings[best].Score()) best = r;
    }
  }
  long long other = std::numeric_limits<long long>::min();
  for (int r = 0; r < 3; ++r) {
    if (r != best) other = std::max(other, readings[r].Score());
  }
  return {best, readings[best].Score() - other};
}

/// Whether the bytes left can no longer change the choice, nor make it weak,
/// so that the early end gives the very answer of the whole window. Over the
/// `remaining` bytes still to judge, the character in progress before them
/// and the one finished past the edge, a reading loses at most IllFormedPenalty a
/// byte (one ill-formed sequence a byte, one more for the character in
/// progress; an unassigned pair costs less) and gains at most 3 points for 2
/// bytes (3 more for the character in progress): the lead of one reading
/// over another can shrink by no more than `swing`. UTF-8 with nothing
/// ill-formed yet may still turn out well-formed, and win whatever it scores.
bool Certain(const Reading (&readings)[3], const Choice& choice, std::size_t remaining) {
  const long long swing = (IllFormedPenalty + 2) * static_cast<long long>(remaining + 4);
  if (choice.margin <= swing + WeakMargin) return false;
  if (choice.reading == ShiftJisReading) return readings[Utf8Reading].bad > 0;
  return readings[choice.reading].Score() > swing &&
         (choice.reading == Utf8Reading || readings[Utf8Reading].bad > 0);
}

}  // namespace

std::size_t FirstNonAscii(const unsigned char* bytes, std::size_t size) {
  constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
  std::size_t at = 0;
  // 32 bytes at a look: the head of a long English preface is memory-speed work.
  for (; at + 32 <= size; at += 32) {
    std::uint64_t words[4];
    std::memcpy(words, bytes + at, 32);
    if ((words[0] | words[1] | words[2] | words[3]) & HighBits) break;
  }
  while (at < size && bytes[at] < 0x80) ++at;
  return at;
}

Judgement JudgeWindow(const unsigned char* window, std::size_t size, bool text_ends) {
  Reading readings[3] = {
      {Encoding::kShiftJis, ShiftJisStep, ShiftJisTable.data()},
      {Encoding::kUtf8, Utf8Step, Utf8Table.data()},
      {Encoding::kEucJp, EucJpStep, EucJpTable.data()},
  };
  const std::size_t judged = std::min(size, DetectionWindow);
  Judgement judgement;
  if (judged == 0) return judgement;  // ASCII to its end: nothing to weigh, nothing to warn of
  // The three readings side by side, a block at a time, until the window
  // ends or the rest of it could not change the answer.
  std::size_t at = 0;
  int certain = -1;  // the reading chosen before the window's end
  while (at < judged) {
    for (Reading& reading : readings) reading.Boundary(at);
    const std::size_t end = std::min(judged, at + Block);
    std::uint64_t sjis_row = readings[0].row, utf8_row = readings[1].row, euc_row = readings[2].row;
    std::uint64_t sjis_sum = 0, utf8_sum = 0, euc_sum = 0;
    // Four bytes a turn: the loop's own count and test were a fifth of the
    // work, which every input with no mark pays on its first 64 KiB.
#pragma GCC unroll 4
    for (std::size_t i = at; i < end; ++i) {
      const unsigned byte = window[i];
      const std::uint64_t sjis = ShiftJisTable[sjis_row + byte];
      const std::uint64_t utf8 = Utf8Table[utf8_row + byte];
      const std::uint64_t euc = EucJpTable[euc_row + byte];
      sjis_sum += sjis;
      utf8_sum += utf8;
      euc_sum += euc;
      sjis_row = sjis >> RowShift;
      utf8_row = utf8 >> RowShift;
      euc_row = euc >> RowShift;
    }
    readings[0].row = sjis_row;
    readings[1].row = utf8_row;
    readings[2].row = euc_row;
    readings[0].Add(sjis_sum, end - at);
    readings[1].Add(utf8_sum, end - at);
    readings[2].Add(euc_sum, end - at);
    at = end;
    const Choice choice = Choose(readings);
    if (at < judged && Certain(readings, choice, judged - at)) {
      certain = choice.reading;
      break;
    }
  }

  Reading* chosen;
  if (certain >= 0) {
    // Only the ill-formed sequences of the chosen reading are still wanted.
    chosen = &readings[certain];
    chosen->Run(window, at, judged);
    chosen->FinishAtEdge(window, judged, size);
  } else {
    for (Reading& reading : readings) reading.FinishAtEdge(window, judged, size);
    const Choice choice = Choose(readings);
    chosen = &readings[choice.reading];
    judgement.weak = choice.margin < WeakMargin;
  }
  judgement.encoding = chosen->encoding;
  judgement.evidence = chosen->points > 0;
  // No reading takes the window for Japanese text: the one chosen (Shift_JIS,
  // as ever, when none has evidence) has as many ill-formed sequences as
  // characters beyond ASCII that it reads well. A Latin-1 text, or UTF-16
  // saved with no mark and no ASCII in it, reads so; the choice stands, and
  // the user is told how to name the encoding. Its score is looked at first,
  // as it costs nothing: a stray byte among kanji (which give Shift_JIS no
  // points) gets past it, and the count then lets it be.
  if (chosen->bad > 0 && chosen->Score() <= 0 &&
      chosen->bad >= chosen->WellFormedCharacters(window, judged)) {
    judgement.weak = true;
  }
  // A character cut by the end of the text is ill-formed in the file; one cut
  // by the end of the bytes given, with the text going on, is not known to be.
  judgement.ill_formed.count = chosen->bad + (chosen->cut && text_ends ? 1 : 0);
  if (judgement.ill_formed.count > 0) {
    judgement.ill_formed.first = chosen->FirstIllFormed(window, judged);
  }
  return judgement;
}

namespace {

/// What the window's units say, read in one byte order.
///
/// Real UTF-16 text has NULs in both halves of its units: in the high half of
/// every ASCII unit (the line ends among them), and in the low half of
/// U+3000, the ideographic space that opens a Japanese paragraph, and of
/// kanji such as U+4E00. So "every NUL in the high half" would refuse real
/// manuscripts. What no text holds instead:
/// - the unit U+0000 (a NUL in both halves), which every picture, archive,
///   program and UTF-32 text has within its first bytes;
/// - a CR or LF byte in the high half (U+0A00–0AFF, U+0D00–0DFF, scripts of
///   India): a text in a byte encoding puts its line ends there in one byte
///   order or the other, random bytes once in 128 units, and the line ends of
///   UTF-16 in one order lie in the high half of the other order, so at most
///   one order passes;
/// - the non-characters U+FFFE (a byte-order mark the wrong way round) and
///   U+FFFF.
/// Control characters are a matter of measure: a manual page delimits with
/// BEL, but random bytes make one in every 2,600 units or so and a line end
/// in every 33,000.
struct UnitReading {
  bool possible = true;  // no unit that no text holds
  std::size_t units = 0, line_ends = 0, controls = 0;
  // The units a text is made of, which the other order reads as scattered
  // kanji and syllables of other scripts: ASCII (its high half a NUL, so
  // only where the window has NULs), and the ideographic space, punctuation
  // and kana, U+3000–U+30FF. Not U+3030–U+3039, which two ASCII digits make.
  std::size_t text_units = 0;

  /// UTF-16 told by its line ends.
  bool HasLines() const { return possible && line_ends > 0 && controls < line_ends; }
  /// UTF-16 told by its characters, when it has no line end.
  bool HasText() const {
    return possible && line_ends == 0 && controls == 0 && text_units >= MinTextUnits &&
           text_units * 4 >= units;
  }
};

UnitReading ReadUnits(const unsigned char* head, std::size_t size, bool little_endian) {
  const std::size_t low_byte = little_endian ? 0 : 1;
  UnitReading reading;
  for (std::size_t at = 0; at + 1 < size; at += 2) {
    const unsigned low = head[at + low_byte], high = head[at + 1 - low_byte];
    if (high == 0) {
      if (low == '\n' || low == '\r') {
        ++reading.line_ends;
      } else if (low == 0) {
        reading.possible = false;
        break;
      } else if (low < 0x20 ? !(low == '\t' || low == '\f' || low == 0x1A) : In(low, 0x7F, 0x9F)) {
        ++reading.controls;
      } else if (low < 0x7F) {
        ++reading.text_units;
      }
    } else if (high == '\n' || high == '\r' || (high == 0xFF && low >= 0xFE)) {
      reading.possible = false;
      break;
    } else if (high == 0x30 && !In(low, 0x30, 0x39)) {
      ++reading.text_units;
    }
  }
  reading.units = size / 2;
  return reading;
}

/// UTF-16 of the order whose units read as text with no line end, when one
/// does and the other does not, or the other reads as less of it.
NulReading ByCharacters(const UnitReading& le, const UnitReading& be) {
  const std::size_t le_units = le.HasText() ? le.text_units : 0;
  const std::size_t be_units = be.HasText() ? be.text_units : 0;
  if (le_units > be_units) return NulReading::kUtf16Le;
  if (be_units > le_units) return NulReading::kUtf16Be;
  return NulReading::kNone;
}

}  // namespace

NulReading LookForNul(const unsigned char* head, std::size_t size) {
  const std::size_t window = std::min(size, DetectionWindow);
  if (std::memchr(head, 0, window) == nullptr) return NulReading::kNone;
  const UnitReading le = ReadUnits(head, window, true);
  if (le.HasLines()) return NulReading::kUtf16Le;
  const UnitReading be = ReadUnits(head, window, false);
  if (be.HasLines()) return NulReading::kUtf16Be;
  // A line end in either order that did not make it UTF-16 makes it no text;
  // with none, the window is a one-line text or the head of a long line.
  if (le.line_ends == 0 && be.line_ends == 0) {
    const NulReading reading = ByCharacters(le, be);
    if (reading != NulReading::kNone) return reading;
  }
  return NulReading::kNotText;
}

NulReading ReadUtf16ByCharacters(const unsigned char* head, std::size_t size) {
  const std::size_t window = std::min(size, DetectionWindow);
  return ByCharacters(ReadUnits(head, window, true), ReadUnits(head, window, false));
}

namespace {

/// Where the first 16-bit unit of `bytes` (whole units, `size` bytes in all,
/// and nothing read past them) that `matches` lies, or `size`: 16 bytes at a
/// look where SSE2 is there, for the 64 KiB every UTF-16 text is judged on.
/// `mask` and `value` are the unit's bits to look at and what they must be,
/// as the unit is read in the text's byte order.
std::size_t FindWide(const unsigned char* bytes, std::size_t size, bool little_endian,
                     unsigned mask, unsigned value) {
  std::size_t at = 0;
#if defined(__SSE2__)
  // x86 reads a unit as a little-endian number: a big-endian unit's bytes
  // come swapped, and so must the mask and the value.
  const auto swapped = [little_endian](unsigned v) {
    return little_endian ? v : ((v & 0xFF) << 8 | v >> 8);
  };
  const __m128i masks = _mm_set1_epi16(static_cast<short>(swapped(mask)));
  const __m128i values = _mm_set1_epi16(static_cast<short>(swapped(value)));
  for (; at + 16 <= size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, masks), values)) != 0) break;
  }
#endif
  for (; at + 1 < size; at += 2) {
    const unsigned unit =
        little_endian ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1];
    if ((unit & mask) == value) return at;
  }
  return size;
}

}  // namespace

bool UsesCrLineEnds(const unsigned char* text, std::size_t size, Encoding encoding) {
  const std::size_t window = std::min(size, DetectionWindow);
  if (encoding != Encoding::kUtf16Le && encoding != Encoding::kUtf16Be) {
    return std::memchr(text, '\n', window) == nullptr && std::memchr(text, '\r', window) != nullptr;
  }
  const bool little_endian = encoding == Encoding::kUtf16Le;
  const std::size_t units = window / 2 * 2;
  return FindWide(text, units, little_endian, 0xFFFF, '\n') == units &&
         FindWide(text, units, little_endian, 0xFFFF, '\r') < units;
}

IllFormed CheckUtf16(const unsigned char* window, std::size_t size, Encoding encoding,
                     bool text_ends) {
  const bool little_endian = encoding == Encoding::kUtf16Le;
  const std::size_t judged = std::min(size, DetectionWindow);
  IllFormed result;
  const auto unit_at = [&](std::size_t at) -> unsigned {
    return little_endian ? window[at] | window[at + 1] << 8 : window[at] << 8 | window[at + 1];
  };
  const auto note = [&](std::size_t at) {
    if (result.count++ == 0) result.first = at;
  };
  const std::size_t whole = judged / 2 * 2;
  std::size_t at = 0;
  while (at < whole) {
    // Surrogates are rare: pass over the units that cannot be one.
    at += FindWide(window + at, whole - at, little_endian, 0xF800, 0xD800);
    if (at >= whole) break;
    const unsigned unit = unit_at(at);
    if (unit >= 0xDC00) {  // a low surrogate with no high one before it
      note(at);
    } else if (at + 3 < size) {  // a high surrogate: a low one must follow
      const unsigned next = unit_at(at + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        at += 2;
      } else {
        note(at);
      }
    } else if (text_ends) {  // cut by the end of the text
      note(at);
    }
    at += 2;
  }
  // A last odd byte, when the text ends there.
  if (judged % 2 != 0 && text_ends) note(judged - 1);
  return result;
}

IllFormed CheckUtf8(const unsigned char* window, std::size_t size, bool text_ends) {
  IllFormed ill;
  const std::size_t judged = std::min(size, DetectionWindow);
  std::size_t at = 0;
  while (at < judged) {
    if (window[at] < 0x80) {
      ++at;
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8Strict(window + at, size - at);
    if (sequence.status == Utf8Status::kWellFormed) {
      at += sequence.size;
      continue;
    }
    // Cut by the window's edge, with no bytes past it to finish it: not
    // judged. Cut by the end of the text: ill-formed in the file.
    if (sequence.status == Utf8Status::kCut && !text_ends) break;
    if (ill.count++ == 0) ill.first = at;
    ++at;
  }
  return ill;
}

ByteOrderMark FindByteOrderMark(const unsigned char* head, std::size_t size) {
  const EncodingTable& le = TableOf(Encoding::kUtf16Le);
  const EncodingTable& be = TableOf(Encoding::kUtf16Be);
  // UTF-32's marks are U+FEFF in 32-bit units: the little-endian UTF-16
  // mark and two NULs, or two NULs and the big-endian one.
  const auto nuls = [head, size](std::size_t at) {
    return size >= at + 2 && head[at] == 0 && head[at + 1] == 0;
  };
  if ((le.StartsWithBom(head, size) && nuls(le.bom_size)) ||
      (nuls(0) && be.StartsWithBom(head + 2, size - 2))) {
    return ByteOrderMark::kUtf32;
  }
  if (le.StartsWithBom(head, size)) return ByteOrderMark::kUtf16Le;
  if (be.StartsWithBom(head, size)) return ByteOrderMark::kUtf16Be;
  if (TableOf(Encoding::kUtf8).StartsWithBom(head, size)) return ByteOrderMark::kUtf8;
  return ByteOrderMark::kNone;
}
