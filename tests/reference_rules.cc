/*
 * Applies the manuscript rules to a whole text held in memory, one line at a time. ReferenceRules
 * cuts the text at each LF, sets aside a CR just before it, and hands the line's content to
 * OneLine. OneLine finds markup once over the untouched line, then runs each pass the settings
 * turn on, in a fixed order. Each pass takes a Line, a vector of code points each flagged as
 * markup or not, and returns a new one. Characters a pass adds are never flagged, and no pass
 * changes or drops a character flagged as markup.
 */
#include "tests/reference_rules.h"

#include <cstddef>
#include <vector>

namespace {

// One code point of a line, and whether Marked found it inside ruby, emphasis, an annotation or an
// address; every pass checks the flag before touching a character.
struct Char {
  char32_t code;
  bool markup;
};
using Line = std::vector<Char>;

/// The longest run a rule holds back whole; a longer one is written as it is.
constexpr std::size_t LongestRun = 65536;

bool In(char32_t code, std::u32string_view set) { return set.find(code) != set.npos; }

// Counts CJK symbols, kana, ideograph blocks and fullwidth/halfwidth forms as Japanese; Neighbour
// and MarksSpaceRule rely on it to tell Japanese text from the rest.
bool Japanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF01 && c <= 0xFF9F);
}

/// The indent before a run is no Japanese neighbour: a copy formatted again
/// must not change for it.
bool Neighbour(char32_t c) { return c != U'\u3000' && Japanese(c); }

// Ideographs, including planes past the BMP, plus the iteration and abbreviation marks; a 《 right
// after one of these opens ruby with no bar.
bool Kanji(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) || In(c, U"々〆〇ヶ仝");
}

/// Where `what` is found in `line` from `from` on; the line's size if not.
std::size_t Find(const std::u32string& line, std::u32string_view what, std::size_t from) {
  const std::size_t at = line.find(what, from);
  return at == line.npos ? line.size() : at;
}

/// Each character of the line, and whether it is in ruby, emphasis, an
/// annotation or an address.
Line Marked(const std::u32string& text) {
  Line line;
  for (char32_t c : text) line.push_back({c, false});
  const std::size_t n = text.size();
  const auto mark = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < n; ++k) line[k].markup = true;
  };
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = text[i];
    std::size_t end = i;  // past the markup that starts here, if any
    // Ruby with a bar: the base runs from after the bar to the next bar, 》, ［ or 《, and only a
    // base of 1 to 20 characters followed by 《 makes markup. For ｜漢字《かんじ》 at 0, k stops at 3, base
    // is 2 and end is 8, one past 》.
    if (c == U'｜' || c == U'|') {
      std::size_t k = i + 1;
      while (k < n && !In(text[k], U"｜|》［《")) ++k;
      const std::size_t base = k - i - 1;
      if (k < n && text[k] == U'《' && base >= 1 && base <= 20) end = Find(text, U"》", k) + 1;
    } else if (c == U'《' && i + 1 < n && text[i + 1] == U'《') {
      end = Find(text, U"》》", i + 2) + 2;
    } else if (c == U'《' && i > 0 && Kanji(text[i - 1])) {
      end = Find(text, U"》", i) + 1;
    } else if (c == U'［' && i + 1 < n && text[i + 1] == U'＃') {
      end = Find(text, U"］", i) + 1;
    } else if (text.compare(i, 7, U"http://") == 0 || text.compare(i, 8, U"https://") == 0 ||
               text.compare(i, 4, U"www.") == 0) {
      // An address runs over printable ASCII and stops at a space, a control character or any
      // non-ASCII character.
      end = i;
      while (end < n && text[end] > 0x20 && text[end] < 0x7F) ++end;
    }
    // With no closing mark, Find gives the line's size, so end lands one or two past it; mark
    // clamps to n, the rest of the line becomes markup and the loop ends.
    if (end > i) {
      mark(i, end);
      i = end;
    } else {
      ++i;
    }
  }
  return line;
}

/// [start, end) of the run of characters outside markup that `in_run`
/// takes, from `start`.
template <class Pred>
std::size_t RunEnd(const Line& line, std::size_t start, Pred in_run) {
  // Also stops at the first markup character, so a run never reaches into markup; returns start
  // when the first character does not qualify.
  std::size_t end = start;
  while (end < line.size() && !line[end].markup && in_run(line[end].code)) ++end;
  return end;
}

// Makes runs of ! and ? fullwidth only when the character just before the run is Japanese other
// than U+3000: あ!? becomes あ！？, while a!? and a run at the line's start are kept.
Line HalfwidthMarks(const Line& line) {
  Line out = line;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t end = RunEnd(line, i, [](char32_t c) { return c == U'!' || c == U'?'; });
    if (end == i) {
      ++i;
      continue;
    }
    if (i > 0 && Neighbour(line[i - 1].code)) {
      for (std::size_t k = i; k < end; ++k) out[k].code = line[k].code == U'!' ? U'！' : U'？';
    }
    i = end;
  }
  return out;
}

// Pads runs of … or ‥ to an even count (3 becomes 4). With dots, runs of three or more ・, two or
// more 。, or three or more . become two ellipses per started six, (count + 5) / 6 * 2: 3 gives 2
// and 7 gives 4. A run of . changes only beside Japanese, and only up to LongestRun when the
// Japanese is only after it.
Line EllipsesRule(const Line& line, bool dots) {
  Line out;
  for (std::size_t i = 0; i < line.size();) {
    const char32_t c = line[i].code;
    const bool starts = !line[i].markup && (c == U'…' || c == U'‥' ||
                                            (dots && (c == U'・' || c == U'。' || c == U'.')));
    if (!starts) {
      out.push_back(line[i++]);
      continue;
    }
    const std::size_t end = RunEnd(line, i, [c](char32_t d) { return d == c; });
    const std::size_t count = end - i;
    const bool before = i > 0 && Neighbour(line[i - 1].code);
    const bool after = end < line.size() && Neighbour(line[end].code);
    // Runs that meet no case keep written equal to count and as equal to c, so they are copied
    // unchanged.
    std::size_t written = count;
    char32_t as = c;
    if (c == U'…' || c == U'‥') {
      written = count + count % 2;
    } else if ((c == U'・' && count >= 3) || (c == U'。' && count >= 2) ||
               (c == U'.' && count >= 3 && (before || (after && count <= LongestRun)))) {
      written = (count + 5) / 6 * 2;
      as = U'…';
    }
    for (std::size_t k = 0; k < written; ++k) out.push_back({as, false});
    i = end;
  }
  return out;
}

// Gives an odd run of ― or — (the two may mix) one more copy of its last character, so ― becomes
// ―― and ―― stays.
Line DashesRule(const Line& line) {
  Line out;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t end = RunEnd(line, i, [](char32_t c) { return c == U'―' || c == U'—'; });
    if (end == i) {
      out.push_back(line[i++]);
      continue;
    }
    for (std::size_t k = i; k < end; ++k) out.push_back(line[k]);
    if ((end - i) % 2 == 1) out.push_back({line[end - 1].code, false});
    i = end;
  }
  return out;
}

// Drops a whole run of 。 and 、 that sits right before a closing bracket: あ。」 becomes あ」. A run
// longer than LongestRun, or one before anything else, is kept.
Line ClosingPeriodRule(const Line& line) {
  Line out;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t end = RunEnd(line, i, [](char32_t c) { return c == U'。' || c == U'、'; });
    if (end == i) {
      out.push_back(line[i++]);
      continue;
    }
    const bool dropped =
        end < line.size() && In(line[end].code, U"」』）】〕〉》") && end - i <= LongestRun;
    if (!dropped) {
      for (std::size_t k = i; k < end; ++k) out.push_back(line[k]);
    }
    i = end;
  }
  return out;
}

Line MarksSpaceRule(const Line& line) {
  constexpr std::u32string_view Marks = U"！？‼⁇⁈⁉";
  // Closing brackets and their halfwidth forms, the marks, spaces of every
  // width, and the pauses: never a space before them.
  constexpr std::u32string_view Never =
      U"」』）】〕〉》］｝”’)]}｣〟〞〙〗〛｠＞>！？‼⁇⁈⁉!? \t\u3000\u00A0\u2000\u2001\u2002\u2003\u2004\u2005"
      U"\u2006\u2007\u2008\u2009\u200A\u202F\u205F、。・…―‥､｡･";
  Line out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    out.push_back(line[i]);
    if (line[i].markup || !In(line[i].code, Marks) || i + 1 == line.size()) continue;
    const char32_t next = line[i + 1].code;
    const bool letter = (next >= U'0' && next <= U'9') || (next >= U'A' && next <= U'Z') ||
                        (next >= U'a' && next <= U'z');
    if ((Japanese(next) || letter) && !In(next, Never)) out.push_back({U'\u3000', false});
  }
  return out;
}

// Strips trailing spaces, tabs and U+3000 that are outside markup; a tail longer than LongestRun
// is left whole.
Line TrailingSpacesRule(Line line) {
  std::size_t end = line.size();
  while (end > 0 && !line[end - 1].markup && In(line[end - 1].code, U" \t\u3000")) --end;
  if (line.size() - end <= LongestRun) line.resize(end);
  return line;
}

// Each pass works on the previous one's output, so order matters. A ! made ！ by HalfwidthMarks
// then takes a space in MarksSpaceRule. With dots on, 。。」 becomes ……」 before ClosingPeriodRule
// runs, so nothing is dropped.
std::u32string OneLine(const std::u32string& text, const Settings& s) {
  Line line = Marked(text);
  if (s.halfwidth_marks == HalfwidthMarks::kFullwidth) line = HalfwidthMarks(line);
  if (s.ellipses != Ellipses::kKeep) {
    line = EllipsesRule(line, s.ellipses == Ellipses::kEvenAndDots);
  }
  if (s.dashes == Dashes::kEven) line = DashesRule(line);
  if (s.closing_period == ClosingPeriod::kDrop) line = ClosingPeriodRule(line);
  if (s.marks_space == MarksSpace::kAdd) line = MarksSpaceRule(line);
  if (s.trailing_spaces == TrailingSpaces::kTrim) line = TrailingSpacesRule(line);
  std::u32string written;
  for (const Char& c : line) written.push_back(c.code);
  return written;
}

}  // namespace

std::u32string ReferenceRules(std::u32string_view text, const Settings& settings) {
  std::u32string out;
  std::size_t start = 0;
  // Loops while start <= size, so the text after the last LF is one more line even when it is
  // empty; an empty input is one empty line and gives an empty result.
  while (start <= text.size()) {
    std::size_t end = text.find(U'\n', start);
    const bool last = end == text.npos;
    if (last) end = text.size();
    std::size_t content_end = end;
    // Only a CR directly before an LF counts as part of the line end; a lone CR elsewhere stays in
    // the content and goes through the rules.
    if (!last && content_end > start && text[content_end - 1] == U'\r') --content_end;
    out += OneLine(std::u32string(text.substr(start, content_end - start)), settings);
    if (last) break;
    // Copies the line end, CR LF or LF, exactly as it was.
    out += text.substr(content_end, end + 1 - content_end);
    start = end + 1;
  }
  return out;
}
