#ifndef PARAINDENT_FORMAT_MARKUP_ZONES_H_
#define PARAINDENT_FORMAT_MARKUP_ZONES_H_

#include <cstdint>
#include <string_view>

// The markup of a line that no rule may change, found as the line's
// characters go by: ruby, emphasis, annotations and addresses.
//
// - Ruby: ｜ (or |) and a base of 1 to MaxRubyLength characters holding no
//   ｜ | 》 or ［, then its reading from 《 up to 》; or a reading in 《》
//   right after a kanji (or 々 〆 〇 ヶ 仝), the kanji being its base.
// - Emphasis: 《《 up to 》》.
// - An annotation: ［＃ up to ］.
// - An address: http://, https:// or www. up to the first character that is
//   a space or not printable ASCII.
//
// A reading, emphasis or annotation that its line ends before closing runs
// to the line's end. Every markup the counts take for ruby or an annotation
// (see ManuscriptReader) lies in a zone here; these go further, so that no
// rule ever touches what a reader might take for markup. A base after ｜ is
// known for one only once its 《 comes, so up to MaxRubyLength + 2
// characters are held back: the state stays small whatever the line.

/// A character of a line, and whether it lies in markup.
struct ZonedCharacter {
  char32_t code;
  bool zone;
};

/// 々 〆 〇 ヶ 仝 and the ideographs: what a reading in 《》 may follow.
inline bool IsKanjiLike(char32_t code) {
  return (code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF) ||
         (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x20000 && code <= 0x3FFFF) ||
         std::u32string_view(U"々〆〇ヶ仝").find(code) != std::u32string_view::npos;
}

class MarkupZones {
 public:
  /// Longest base after ｜ taken for ruby, as the counts take it.
  static constexpr int MaxRubyLength = 20;

  /// The line's next character; hands `out` each character whose zone is
  /// settled, in order, as `out(ZonedCharacter)`.
  template <class Out>
  void Put(char32_t code, Out&& out) {
    if (pending_size_ == 0 && state_ != State::kText && state_ != State::kAddress) {
      InZone(code, out);
      return;
    }
    pending_[pending_size_++] = code;
    Drain(false, out);
  }

  /// The line ended: hands out what was held, and starts a new line.
  template <class Out>
  void EndLine(Out&& out) {
    Drain(true, out);
    state_ = State::kText;
    after_kanji_ = false;
    closing_ = false;
  }

 private:
  enum class State : std::uint8_t { kText, kReading, kEmphasis, kNote, kAddress };

  static bool IsBar(char32_t code) { return code == U'｜' || code == U'|'; }

  template <class Out>
  void Emit(char32_t code, bool zone, Out& out) {
    after_kanji_ = IsKanjiLike(code);
    out(ZonedCharacter{code, zone});
  }

  /// A character inside a reading, emphasis or annotation.
  template <class Out>
  void InZone(char32_t code, Out& out) {
    Emit(code, true, out);
    switch (state_) {
      case State::kReading:
        if (code == U'》') state_ = State::kText;
        break;
      case State::kEmphasis:
        if (code == U'》' && closing_) state_ = State::kText;
        closing_ = code == U'》';
        break;
      case State::kNote:
        if (code == U'］') state_ = State::kText;
        break;
      default:
        break;
    }
  }

  /// Hands out the first `count` held characters, in a zone or not.
  template <class Out>
  void Release(int count, bool zone, Out& out) {
    for (int i = 0; i < count; ++i) Emit(pending_[i], zone, out);
    pending_size_ -= count;
    for (int i = 0; i < pending_size_; ++i) pending_[i] = pending_[i + count];
  }

  /// How many of the held characters, from the first, are an address's
  /// opening (its length); 0 if they are not and cannot become one; -1 while
  /// they may still become one.
  int AddressOpening(bool line_end) const {
    static constexpr std::u32string_view Openings[] = {U"http://", U"https://", U"www."};
    bool may_become = false;
    for (std::u32string_view opening : Openings) {
      const std::size_t held = static_cast<std::size_t>(pending_size_);
      const std::size_t compared = held < opening.size() ? held : opening.size();
      if (std::u32string_view(pending_, compared) != opening.substr(0, compared)) continue;
      if (compared == opening.size()) return static_cast<int>(compared);
      may_become = true;
    }
    return may_become && !line_end ? -1 : 0;
  }

  /// Settles as many held characters as can be: all of them at a line's end.
  template <class Out>
  void Drain(bool line_end, Out& out) {
    while (pending_size_ > 0) {
      const char32_t first = pending_[0];
      if (state_ == State::kAddress) {
        if (first > 0x20 && first < 0x7F) {
          Release(1, true, out);
          continue;
        }
        state_ = State::kText;
      }
      if (state_ != State::kText) {
        InZone(first, out);
        pending_size_ -= 1;
        for (int i = 0; i < pending_size_; ++i) pending_[i] = pending_[i + 1];
        continue;
      }
      if (IsBar(first)) {
        // A base, if 《 closes it in time.
        int decided = 0;  // the reading's 《 at, or -1 for no ruby
        for (int i = 1; i < pending_size_ && decided == 0; ++i) {
          const char32_t code = pending_[i];
          if (code == U'《') {
            decided = i >= 2 ? i : -1;
          } else if (IsBar(code) || code == U'》' || code == U'［' || i > MaxRubyLength) {
            decided = -1;
          }
        }
        if (decided == 0 && !line_end) return;
        if (decided > 0) {
          Release(decided + 1, true, out);
          state_ = State::kReading;
        } else {
          Release(1, false, out);
        }
        continue;
      }
      if (first == U'《' || first == U'［') {
        if (pending_size_ < 2 && !line_end) return;
        const char32_t next = pending_size_ < 2 ? 0 : pending_[1];
        if (first == U'《' && next == U'《') {
          Release(2, true, out);
          state_ = State::kEmphasis;
          closing_ = false;
        } else if (first == U'《' && after_kanji_) {
          Release(1, true, out);
          state_ = State::kReading;
        } else if (first == U'［' && next == U'＃') {
          Release(2, true, out);
          state_ = State::kNote;
        } else {
          Release(1, false, out);
        }
        continue;
      }
      if (first == U'h' || first == U'w') {
        const int opening = AddressOpening(line_end);
        if (opening < 0) return;
        if (opening > 0) {
          Release(opening, true, out);
          state_ = State::kAddress;
          continue;
        }
      }
      Release(1, false, out);
    }
  }

  /// Characters whose zone is not settled yet: a bar and its base up to the
  /// character that decides it, or an opening that the next ones decide.
  char32_t pending_[MaxRubyLength + 4] = {};
  int pending_size_ = 0;
  State state_ = State::kText;
  /// The last character handed out was kanji-like: 《 may open a reading.
  bool after_kanji_ = false;
  /// In emphasis, the last character was 》.
  bool closing_ = false;
};

#endif  // PARAINDENT_FORMAT_MARKUP_ZONES_H_
