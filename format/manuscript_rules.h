#ifndef PARAINDENT_FORMAT_MANUSCRIPT_RULES_H_
#define PARAINDENT_FORMAT_MANUSCRIPT_RULES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "format/markup_zones.h"
#include "format/settings.h"

// The manuscript rules a writer may turn on, each off by default: applied to
// a line's characters as they stream past, in constant memory, before the
// paragraph rules see the line. Ruby, emphasis, annotations and addresses
// (see MarkupZones) are never touched: their characters are never changed,
// and never part of a run below, though a rule may read one as the
// character before or after a run.
//
// A Japanese character, here, is one of U+3000-30FF, U+3400-4DBF,
// U+4E00-9FFF, U+F900-FAFF and U+FF01-FF9F; as the neighbour of a run of !
// and ? or of ASCII dots, the ideographic space is none, since a line's
// indent is one and a copy formatted again must stay as it is. The rules, in
// the order they
// apply, each seeing what the one before wrote:
// - halfwidth-marks = fullwidth: a run of ! and ? right after a Japanese
//   character is written ！ and ？, one for one.
// - ellipses = even: a run of an odd number of … (or of ‥) gets one more.
//   even-and-dots also writes 2 × ⌈n / 6⌉ … for a run of n ≥ 3 ・, of n ≥ 2
//   。, or of n ≥ 3 ASCII dots that a Japanese character comes before or
//   after.
// - dashes = even: a run of an odd number of ― and — gets one more, the same
//   as its last.
// - closing-period = drop: a run of 。 and 、 right before 」』）】〕〉》 is
//   removed.
// - marks-space = add: after a run of ！ ？ ‼ ⁇ ⁈ ⁉, when the next character is
//   a Japanese character or an ASCII letter or digit, an ideographic space;
//   never before a closing bracket, another mark, a space, 、 。 ・ … ― or
//   the line's end.
// - trailing-spaces = trim: spaces, tabs and ideographic spaces at a line's
//   end are removed.
//
// What is held back is bounded: a run of 。 and 、 or of spaces longer than
// MaxHeldRun is written as it is, and so is a run of ASCII dots that long
// with no Japanese character before it. The other runs are counted, not
// held.

class ManuscriptRules {
 public:
  explicit ManuscriptRules(const Settings& settings);

  /// Whether any rule is on; when none is, the text is never handed here.
  bool active() const { return active_; }

  /// The next characters of the current line, in order, with no line end
  /// among them. Appends to `out` what is settled, and may hold back a
  /// bounded run whose fate the characters after it decide.
  void Feed(std::u32string_view characters, std::u32string* out);

  /// The line ended (its line end is not fed) or the text did: appends what
  /// was held back, and starts a new line.
  void EndLine(std::u32string* out);

  /// The longest run held back whole (characters): a longer one is written
  /// as it is.
  static constexpr std::uint32_t MaxHeldRun = 65536;

 private:
  // Each rule is a step that takes the characters the one before hands it,
  // and hands its own to the next; a rule turned off hands them on as they
  // are.
  void HalfwidthMarksStep(ZonedCharacter c);
  void EllipsesStep(ZonedCharacter c);
  void EndEllipsesRun(const ZonedCharacter* next);
  void DashesStep(ZonedCharacter c);
  void EndDashesRun();
  void ClosingPeriodStep(ZonedCharacter c);
  void EndClosingPeriodRun(const ZonedCharacter* next);
  void MarksSpaceStep(ZonedCharacter c);
  void TrailingSpacesStep(ZonedCharacter c);
  void Write(ZonedCharacter c) { out_->push_back(c.code); }

  Settings settings_;
  bool active_ = false;
  std::u32string* out_ = nullptr;
  MarkupZones zones_;

  // halfwidth-marks: the last character was Japanese; a run is being made
  // fullwidth.
  bool after_japanese_ = false;
  bool widening_ = false;

  // ellipses: the run's character (0 for none) and its length; the
  // character before it; whether the run is written as …… as it goes (dots
  // once they are known to be enough), or as it is (dots held too long).
  char32_t run_ = 0;
  std::uint64_t run_length_ = 0;
  char32_t before_run_ = 0;
  char32_t last_in_ = 0;
  bool run_converting_ = false;
  bool run_as_is_ = false;

  // dashes: the run's length and its last character.
  std::uint64_t dashes_ = 0;
  char32_t last_dash_ = 0;

  // closing-period: the run held; or, past MaxHeldRun, written as it is.
  std::u32string periods_;
  bool periods_as_is_ = false;

  // marks-space: the last character was a mark that ends a sentence.
  bool after_mark_ = false;

  // trailing-spaces: the run held, one byte for each: ' ', '\t' or 'I' for
  // the ideographic space; or, past MaxHeldRun, written as it is.
  std::string spaces_;
  bool spaces_as_is_ = false;
};

#endif  // PARAINDENT_FORMAT_MANUSCRIPT_RULES_H_
