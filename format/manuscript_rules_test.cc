/*
 * Checks ManuscriptRules against expected strings and against the plain ReferenceRules.
 * ExpectRuled is the core check: it feeds a line cut at every place, then one character at a time,
 * then as two lines through one object, and also runs it through the reference. Per-rule tables
 * come first, then all rules together, then runs at and just past MaxHeldRun. A random comparison
 * with the reference closes the file. Settings are built with With, through SetSetting, from the
 * same values a writer would give.
 */
#include "format/manuscript_rules.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference_rules.h"
#include "textio/utf8.h"

namespace {

// Decodes the UTF-8 test literals into code points, moving forward by each decoded sequence's
// size.
std::u32string U32(std::string_view utf8) {
  std::u32string text;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Sequence sequence = DecodeUtf8Strict(bytes + at, utf8.size() - at);
    text.push_back(sequence.code);
    at += sequence.size;
  }
  return text;
}

// Encodes back to UTF-8 so that failure messages and string comparisons show readable text.
std::string Utf8(std::u32string_view text) {
  std::string utf8;
  for (char32_t code : text) AppendUtf8(code, &utf8);
  return utf8;
}

/// The line through the rules, fed in the pieces that `cuts` (ascending)
/// cut it into.
std::u32string Ruled(const Settings& settings, std::u32string_view line,
                     const std::vector<std::size_t>& cuts) {
  // A fresh object for each call, so no state leaks between the cut variants ExpectRuled tries.
  ManuscriptRules rules(settings);
  std::u32string out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // A cut equal to `from` feeds an empty view, so cuts at 0 or at the end check that an empty
    // Feed changes nothing. For example, a line of 4 with cuts {2} is fed as [0,2) then [2,4).
    rules.Feed(line.substr(from, cut - from), &out);
    from = cut;
  }
  rules.Feed(line.substr(from), &out);
  // Without EndLine, held runs such as trailing spaces or a lone dash would never be written.
  rules.EndLine(&out);
  return out;
}

/// The line through the rules cut in two at every place, and one character
/// at a time; and through the same rules twice, as two lines in a row.
void ExpectRuled(const Settings& settings, std::string_view in, std::string_view expected) {
  const std::u32string line = U32(in);
  // Cut runs up to and including line.size(), so both the empty-first and empty-last pieces are
  // covered. Each split checks that a run held across a Feed boundary ends the same as one fed
  // whole.
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    EXPECT_EQ(Utf8(Ruled(settings, line, {cut})), expected) << in << " cut at " << cut;
  }
  std::vector<std::size_t> every;
  // Cuts 1 through size-1 make each Feed one character long; the final Feed after the loop
  // supplies the last one.
  for (std::size_t cut = 1; cut < line.size(); ++cut) every.push_back(cut);
  EXPECT_EQ(Utf8(Ruled(settings, line, every)), expected) << in << " a character at a time";
  // Reusing one object for two lines checks that EndLine resets every rule's state. For example,
  // after_mark_ left set by "え！" must not add a space before the next line's first character.
  ManuscriptRules rules(settings);
  std::u32string twice;
  for (int i = 0; i < 2; ++i) {
    rules.Feed(line, &twice);
    rules.EndLine(&twice);
  }
  EXPECT_EQ(Utf8(twice), std::string(expected) + std::string(expected)) << in << " twice";
  // The plain reference must agree too, so the tables pin down both versions.
  EXPECT_EQ(Utf8(ReferenceRules(line, settings)), expected) << in << " by the reference";
}

struct Case {
  const char* in;
  const char* expected;
};

void ExpectTable(const Settings& settings, std::initializer_list<Case> cases) {
  for (const Case& c : cases) ExpectRuled(settings, c.in, c.expected);
}

// EXPECT_TRUE reports a value SetSetting rejects, but the settings are still returned and the test
// goes on.
Settings With(Setting setting, const char* value) {
  Settings settings;
  Error err;
  EXPECT_TRUE(SetSetting(setting, value, &settings, &err)) << value;
  return settings;
}

// Checks that keep on every rule leaves active() false, and that one non-keep value makes it true.
// With default settings, a line holding every trigger comes out byte for byte unchanged.
TEST(ManuscriptRulesTest, OffByDefaultAndThenTouchesNothing) {
  EXPECT_FALSE(ManuscriptRules(Settings()).active());
  for (Setting setting :
       {Setting::kMarksSpace, Setting::kEllipses, Setting::kDashes, Setting::kClosingPeriod,
        Setting::kHalfwidthMarks, Setting::kTrailingSpaces}) {
    EXPECT_FALSE(ManuscriptRules(With(setting, "keep")).active()) << SettingName(setting);
  }
  EXPECT_TRUE(ManuscriptRules(With(Setting::kDashes, "even")).active());
  ExpectRuled(Settings(), "「はい。」本当!?…―・・・　 ", "「はい。」本当!?…―・・・　 ");
}

TEST(ManuscriptRulesTest, HalfwidthMarks) {
  ExpectTable(With(Setting::kHalfwidthMarks, "fullwidth"),
              {
                  {"本当!?", "本当！？"},
                  {"本当!!嘘", "本当！！嘘"},  // a run of two stays two
                  {"あ! はい?", "あ！ はい？"},
                  {"「え?」", "「え？」"},
                  {"OK!? あ!", "OK!? あ！"},  // after a Latin letter or a space: as written
                  {"!?", "!?"},
                  {"　!あ", "　!あ"},  // after the indent: as a copy formatted again has it
                  {"｜本当!《ほんとう》!", "｜本当!《ほんとう》！"},  // a base is never changed
                  {"見てhttps://a.jp/!?x=1", "見てhttps://a.jp/!?x=1"},
              });
}

TEST(ManuscriptRulesTest, Ellipses) {
  ExpectTable(With(Setting::kEllipses, "even"),
              {
                  {"あ…", "あ……"},
                  {"あ……", "あ……"},
                  {"あ………い", "あ…………い"},
                  {"‥", "‥‥"},
                  {"…‥", "……‥‥"},
                  {"・・・。。...", "・・・。。..."},  // dots only with -and-dots
                  {"［＃…］…", "［＃…］……"},
                  {"漢《…》", "漢《…》"},
                  {"《《…》》…", "《《…》》……"},
              });
  // Worked case: seven ・ reach enough (3) and write ……, then at the 7th (7-1)%6==0 write …… again,
  // four in all. Thirteen ASCII dots after "a" are held, then ended by あ: (13+5)/6*2 = 6 ….
  ExpectTable(With(Setting::kEllipses, "even-and-dots"),
              {
                  {"あ・・・", "あ……"},
                  {"あ・・", "あ・・"},
                  {"・・・・・・", "……"},
                  {"・・・・・・・", "…………"},
                  {"あ。。", "あ……"},
                  {"あ。", "あ。"},
                  {"あ...", "あ……"},
                  {"...あ", "……あ"},
                  {"a...b", "a...b"},
                  {"あ..", "あ.."},
                  {"　...", "　..."},
                  {"a.............あ", "a………………あ"},  // 13 dots: 2 × 3
                  {"あ…・・・", "あ…………"},
                  {"www.a...あ", "www.a...あ"},
                  {"あ...www.a", "あ……www.a"},
                  {"［＃・・・］・・・", "［＃・・・］……"},
              });
}

// "―—―" is three dashes, an odd count, so one more of the last, ―, is written.
TEST(ManuscriptRulesTest, Dashes) {
  ExpectTable(With(Setting::kDashes, "even"),
              {
                  {"あ―", "あ――"},
                  {"あ――", "あ――"},
                  {"あ―――い", "あ――――い"},
                  {"—", "——"},
                  {"―—―", "―—――"},  // the twin counts alike; the last is written again
                  {"―［＃―］―", "――［＃―］――"},
              });
}

// A 。 is held until the next character is known. In "「はい。 」" the space ends the run first, so the
// period stays.
TEST(ManuscriptRulesTest, ClosingPeriod) {
  ExpectTable(With(Setting::kClosingPeriod, "drop"),
              {
                  {"「はい。」", "「はい」"},
                  {"「はい、。」『いえ。』", "「はい」『いえ』"},
                  {"（あ、）【い。】〔う。〕〈え。〉《お。》", "（あ）【い】〔う〕〈え〉《お》"},
                  {"はい。", "はい。"},
                  {"「はい。 」", "「はい。 」"},
                  {"「はい。”", "「はい。”"},
                  {"《《傍点。》》」", "《《傍点。》》」"},
                  {"［＃注。］」", "［＃注。］」"},
                  {"漢《かん。》", "漢《かん。》"},
              });
}

// "え！(" gets no space, since ( is neither Japanese nor an ASCII letter or digit.
TEST(ManuscriptRulesTest, MarksSpace) {
  ExpectTable(With(Setting::kMarksSpace, "add"),
              {
                  {"本当に！？嘘でしょ", "本当に！？　嘘でしょ"},
                  {"え！A", "え！　A"},
                  {"え⁉1", "え⁉　1"},
                  {"え！」", "え！」"},
                  {"え！）え！］え！｝え！’え！)", "え！）え！］え！｝え！’え！)"},
                  // Quotation marks and angle brackets of fiction close too.
                  {"〝すごい！〟と", "〝すごい！〟と"},
                  {"え！〙え！〗え！〛え！｠え！＞え！>", "え！〙え！〗え！〛え！｠え！＞え！>"},
                  {"え！　嘘", "え！　嘘"},
                  {"え！ 嘘", "え！ 嘘"},
                  {"え！、え！。え！・え！…え！―", "え！、え！。え！・え！…え！―"},
                  {"え！", "え！"},
                  {"え！(", "え！("},
                  {"え!嘘", "え!嘘"},  // halfwidth marks only once made fullwidth
                  {"え！https://a.jp", "え！　https://a.jp"},
                  {"｜え！《え》", "｜え！《え》"},
              });
}

// Spaces in the middle of a line are written once a non-space follows them; only the held run at
// EndLine is dropped.
TEST(ManuscriptRulesTest, TrailingSpaces) {
  ExpectTable(With(Setting::kTrailingSpaces, "trim"),
              {
                  {"あ  \t　", "あ"},
                  {"　　", ""},
                  {" ", ""},
                  {"あ　い　", "あ　い"},
                  {"　あ", "　あ"},
                  {"漢《か　", "漢《か　"},  // a reading its line ends before closing
                  {"https://a.jp ", "https://a.jp"},
              });
}

// Every rule is on, so each case shows one step acting on what an earlier step wrote. In "あ！― "
// the dash is doubled at EndLine before the trailing space is trimmed.
TEST(ManuscriptRulesTest, RulesApplyInOrder) {
  Settings all;
  all.halfwidth_marks = HalfwidthMarks::kFullwidth;
  all.ellipses = Ellipses::kEvenAndDots;
  all.dashes = Dashes::kEven;
  all.closing_period = ClosingPeriod::kDrop;
  all.marks_space = MarksSpace::kAdd;
  all.trailing_spaces = TrailingSpaces::kTrim;
  ExpectTable(all, {
                       {"本当!?嘘", "本当！？　嘘"},    // made fullwidth, then spaced
                       {"「はい。。」", "「はい……」"},  // an ellipsis, so no period
                       {"「え!」　", "「え！」"},
                       {"あ！― ", "あ！――"},
                       {"「えっと・・・」", "「えっと……」"},
                       {"あ…―", "あ……――"},
                       {"見てhttps://a.jp/?q=...", "見てhttps://a.jp/?q=..."},
                       {"｜本当!?《ほんとう》!?ね。」  ", "｜本当!?《ほんとう》！？　ね」"},
                   });
}

// At exactly MaxHeldRun, a run is still held and its rule applies; one more writes it as it is.
// Runs that are counted rather than held, like a long … run or dots after あ, follow their rule at
// any length.
TEST(ManuscriptRulesTest, LongRunsAreHeldUpToTheirBound) {
  const std::size_t most = ManuscriptRules::MaxHeldRun;
  struct LongCase {
    Setting setting;
    const char* value;
    std::u32string in, expected;
  };
  const std::u32string spaces(most, U' '), more(most + 1, U' ');
  const std::u32string periods(most, U'。'), more_periods(most + 1, U'。');
  const std::u32string dots(most, U'.'), more_dots(most + 1, U'.');
  const LongCase cases[] = {
      {Setting::kTrailingSpaces, "trim", U"あ" + spaces, U"あ"},
      {Setting::kTrailingSpaces, "trim", U"あ" + more, U"あ" + more},  // written as it is
      {Setting::kTrailingSpaces, "trim", more + U"あ", more + U"あ"},
      {Setting::kClosingPeriod, "drop", periods + U"」", U"」"},
      {Setting::kClosingPeriod, "drop", more_periods + U"」", more_periods + U"」"},
      {Setting::kEllipses, "even-and-dots", dots + U"あ",
       std::u32string((most + 5) / 6 * 2, U'…') + U"あ"},
      {Setting::kEllipses, "even-and-dots", more_dots + U"あ", more_dots + U"あ"},
      {Setting::kEllipses, "even-and-dots", U"あ" + more_dots,
       U"あ" + std::u32string((most + 6) / 6 * 2, U'…')},  // nothing held: no bound
      {Setting::kEllipses, "even", std::u32string(3 * most + 1, U'…'),
       std::u32string(3 * most + 2, U'…')},
  };
  for (const LongCase& c : cases) {
    const Settings settings = With(c.setting, c.value);
    // 100000 is longer than most inputs here, so that size also checks feeding in one piece. The
    // others cut runs at arbitrary offsets.
    for (std::size_t piece : {1023u, 4096u, 100000u}) {
      std::vector<std::size_t> cuts;
      for (std::size_t cut = piece; cut < c.in.size(); cut += piece) cuts.push_back(cut);
      // Compares with == instead of EXPECT_EQ, so a failure does not print strings tens of
      // thousands of characters long.
      EXPECT_TRUE(Ruled(settings, c.in, cuts) == c.expected)
          << SettingName(c.setting) << " " << c.in.size() << " in pieces of " << piece;
    }
    EXPECT_TRUE(ReferenceRules(c.in, settings) == c.expected) << SettingName(c.setting);
  }
}

// Lines drawn from the characters the rules and the markup turn on, each
// through every setting drawn at random, in pieces cut at random: the
// streaming rules write what the plain ones do.
TEST(ManuscriptRulesTest, StreamingMatchesThePlainRules) {
  // The parts include markup openers and closers and address starts, so random lines mix zones
  // with runs of marks, dots, dashes and spaces.
  const std::u32string_view parts[] = {
      U"あ",   U"漢",   U"々",   U"A",  U"1", U"!",  U"?",    U"！", U"？", U"‼",       U"…",
      U"‥",    U"・",   U"。",   U"、", U".", U"―",  U"—",    U"」", U"『", U"）",      U"》",
      U"《",   U"《《", U"》》", U"｜", U"|", U"［", U"［＃", U"＃", U"］", U"http://", U"https://",
      U"www.", U"h",    U"w",    U"/",  U" ", U"\t", U"　",   U"”",  U"ｱ"};
  // A fixed seed makes every failing line reproducible.
  std::mt19937 random(28);
  for (int round = 0; round < 20000; ++round) {
    std::u32string line;
    // Each line has up to 29 parts, and an empty line is possible.
    const int length = static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) line += parts[random() % std::size(parts)];
    Settings settings;
    settings.halfwidth_marks = static_cast<HalfwidthMarks>(random() % 2);
    // The modulus is 3 for ellipses, which takes keep, even or even-and-dots; it is 2 for the
    // other rules.
    settings.ellipses = static_cast<Ellipses>(random() % 3);
    settings.dashes = static_cast<Dashes>(random() % 2);
    settings.closing_period = static_cast<ClosingPeriod>(random() % 2);
    settings.marks_space = static_cast<MarksSpace>(random() % 2);
    settings.trailing_spaces = static_cast<TrailingSpaces>(random() % 2);
    std::vector<std::size_t> cuts;
    // The first cut is always 0, so each line starts with an empty Feed. After that, pieces are 1
    // to 4 characters long.
    for (std::size_t at = 0; at < line.size(); at += 1 + random() % 4) cuts.push_back(at);
    const std::u32string got = Ruled(settings, line, cuts);
    const std::u32string expected = ReferenceRules(line, settings);
    if (got != expected) {
      ADD_FAILURE() << Utf8(line) << "\n  got      " << Utf8(got) << "\n  expected "
                    << Utf8(expected);
      // Stops at the first mismatch so that one failure is reported, not a flood.
      break;
    }
  }
}

}  // namespace
