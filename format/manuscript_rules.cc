#include "format/manuscript_rules.h"

namespace {

bool IsJapanese(char32_t code) {
  return (code >= 0x3000 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x4DBF) ||
         (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFF01 && code <= 0xFF9F);
}

/// A Japanese character that a run's neighbour must be, for halfwidth-marks
/// and the dots: the ideographic space aside, since a line's indent is one,
/// and a copy formatted again must not change for the indent it was given.
bool IsJapaneseNeighbour(char32_t code) { return code != U'\u3000' && IsJapanese(code); }

bool IsAsciiLetterOrDigit(char32_t code) {
  return (code >= U'0' && code <= U'9') || (code >= U'A' && code <= U'Z') ||
         (code >= U'a' && code <= U'z');
}

bool IsAmong(char32_t code, std::u32string_view set) {
  return set.find(code) != std::u32string_view::npos;
}

/// The marks that end a sentence, after which marks-space adds a space.
constexpr std::u32string_view SentenceMarks = U"！？‼⁇⁈⁉";

/// What marks-space never puts a space before: closing brackets (and their
/// halfwidth forms), the marks (! and ? too), spaces of any width, and the
/// marks of a pause.
constexpr std::u32string_view NoSpaceBefore =
    U"」』）】〕〉》］｝”’)]}｣〟〞〙〗〛｠＞>"
    U"！？‼⁇⁈⁉!?"
    U" \t\u3000\u00A0\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u202F"
    U"\u205F"
    U"、。・…―‥､｡･";

/// The brackets that closing-period drops a 。 or 、 before.
constexpr std::u32string_view ClosingBrackets = U"」』）】〕〉》";

bool IsDash(char32_t code) { return code == U'―' || code == U'—'; }

bool IsSpace(char32_t code) { return code == U' ' || code == U'\t' || code == U'\u3000'; }

}  // namespace

ManuscriptRules::ManuscriptRules(const Settings& settings)
    : settings_(settings),
      active_(settings.marks_space != MarksSpace::kKeep || settings.ellipses != Ellipses::kKeep ||
              settings.dashes != Dashes::kKeep || settings.closing_period != ClosingPeriod::kKeep ||
              settings.halfwidth_marks != HalfwidthMarks::kKeep ||
              settings.trailing_spaces != TrailingSpaces::kKeep) {}

void ManuscriptRules::Feed(std::u32string_view characters, std::u32string* out) {
  out_ = out;
  for (char32_t code : characters) {
    zones_.Put(code, [this](ZonedCharacter c) { HalfwidthMarksStep(c); });
  }
}

void ManuscriptRules::EndLine(std::u32string* out) {
  out_ = out;
  zones_.EndLine([this](ZonedCharacter c) { HalfwidthMarksStep(c); });
  // Each rule's held run, in the rules' order, so that the ones after see it.
  if (run_ != 0) EndEllipsesRun(nullptr);
  last_in_ = 0;
  EndDashesRun();
  EndClosingPeriodRun(nullptr);
  spaces_.clear();  // the spaces at the line's end: trimmed
  spaces_as_is_ = false;
  after_japanese_ = widening_ = after_mark_ = false;
}

void ManuscriptRules::HalfwidthMarksStep(ZonedCharacter c) {
  if (settings_.halfwidth_marks == HalfwidthMarks::kKeep) return EllipsesStep(c);
  if (!c.zone && (c.code == U'!' || c.code == U'?')) {
    if (widening_ || after_japanese_) {
      widening_ = true;
      c.code = c.code == U'!' ? U'！' : U'？';
    }
  } else {
    widening_ = false;
  }
  after_japanese_ = IsJapaneseNeighbour(c.code);
  EllipsesStep(c);
}

void ManuscriptRules::EllipsesStep(ZonedCharacter c) {
  if (settings_.ellipses == Ellipses::kKeep) return DashesStep(c);
  const char32_t before = last_in_;
  last_in_ = c.code;
  if (run_ == 0 || c.zone || c.code != run_) {
    if (run_ != 0) EndEllipsesRun(&c);
    const bool dots = settings_.ellipses == Ellipses::kEvenAndDots &&
                      (c.code == U'・' || c.code == U'。' || c.code == U'.');
    if (c.zone || !(c.code == U'…' || c.code == U'‥' || dots)) return DashesStep(c);
    run_ = c.code;
    run_length_ = 0;
    before_run_ = before;
    run_converting_ = run_as_is_ = false;
  }
  ++run_length_;
  if (run_ == U'…' || run_ == U'‥' || run_as_is_) return DashesStep(c);
  // Dots: written as …… once they are known to be enough, two for each six.
  const std::uint64_t enough = run_ == U'。' ? 2 : 3;
  if (run_ != U'.' || IsJapaneseNeighbour(before_run_)) {
    if (run_length_ == enough || (run_length_ > enough && (run_length_ - 1) % 6 == 0)) {
      run_converting_ = true;
      DashesStep({U'…', false});
      DashesStep({U'…', false});
    }
  } else if (run_length_ > MaxHeldRun) {
    // ASCII dots with nothing Japanese before them, too many to hold until
    // what follows them is known.
    run_as_is_ = true;
    for (std::uint64_t i = 0; i < run_length_; ++i) DashesStep({U'.', false});
  }
}

void ManuscriptRules::EndEllipsesRun(const ZonedCharacter* next) {
  const char32_t run = run_;
  run_ = 0;
  if (run == U'…' || run == U'‥') {
    if (run_length_ % 2 == 1) DashesStep({run, false});
    return;
  }
  if (run_converting_ || run_as_is_) return;
  // Held: too few, or ASCII dots that only a Japanese character after them
  // makes an ellipsis.
  if (run == U'.' && run_length_ >= 3 && next != nullptr && IsJapaneseNeighbour(next->code)) {
    for (std::uint64_t i = 0; i < (run_length_ + 5) / 6 * 2; ++i) DashesStep({U'…', false});
  } else {
    for (std::uint64_t i = 0; i < run_length_; ++i) DashesStep({run, false});
  }
}

void ManuscriptRules::DashesStep(ZonedCharacter c) {
  if (settings_.dashes == Dashes::kKeep) return ClosingPeriodStep(c);
  if (!c.zone && IsDash(c.code)) {
    ++dashes_;
    last_dash_ = c.code;
  } else {
    EndDashesRun();
  }
  ClosingPeriodStep(c);
}

void ManuscriptRules::EndDashesRun() {
  const bool odd = dashes_ % 2 == 1;
  dashes_ = 0;
  if (odd) ClosingPeriodStep({last_dash_, false});
}

void ManuscriptRules::ClosingPeriodStep(ZonedCharacter c) {
  if (settings_.closing_period == ClosingPeriod::kKeep) return MarksSpaceStep(c);
  if (!c.zone && (c.code == U'。' || c.code == U'、')) {
    if (periods_as_is_) return MarksSpaceStep(c);
    if (periods_.size() < MaxHeldRun) {
      periods_.push_back(c.code == U'。' ? '.' : ',');
      return;
    }
    EndClosingPeriodRun(nullptr);
    periods_as_is_ = true;
    return MarksSpaceStep(c);
  }
  EndClosingPeriodRun(&c);
  MarksSpaceStep(c);
}

void ManuscriptRules::EndClosingPeriodRun(const ZonedCharacter* next) {
  periods_as_is_ = false;
  if (periods_.empty()) return;
  if (next == nullptr || !IsAmong(next->code, ClosingBrackets)) {
    for (char held : periods_) MarksSpaceStep({held == '.' ? U'。' : U'、', false});
  }
  periods_.clear();
}

void ManuscriptRules::MarksSpaceStep(ZonedCharacter c) {
  if (settings_.marks_space == MarksSpace::kKeep) return TrailingSpacesStep(c);
  if (after_mark_ && (IsJapanese(c.code) || IsAsciiLetterOrDigit(c.code)) &&
      !IsAmong(c.code, NoSpaceBefore)) {
    TrailingSpacesStep({U'\u3000', false});
  }
  after_mark_ = !c.zone && IsAmong(c.code, SentenceMarks);
  TrailingSpacesStep(c);
}

void ManuscriptRules::TrailingSpacesStep(ZonedCharacter c) {
  if (settings_.trailing_spaces == TrailingSpaces::kKeep) return Write(c);
  if (!c.zone && IsSpace(c.code)) {
    if (spaces_as_is_) return Write(c);
    if (spaces_.size() < MaxHeldRun) {
      spaces_.push_back(c.code == U'\u3000' ? 'I' : static_cast<char>(c.code));
      return;
    }
    spaces_as_is_ = true;
  }
  for (char held : spaces_) out_->push_back(held == 'I' ? U'\u3000' : static_cast<char32_t>(held));
  spaces_.clear();
  if (!(!c.zone && IsSpace(c.code))) spaces_as_is_ = false;
  Write(c);
}
