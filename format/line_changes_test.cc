#include "format/line_changes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "format/text_run.h"
#include "tests/encode.h"
#include "textio/byte_stream.h"

namespace {

Settings SettingsOf(const std::vector<std::pair<std::string, std::string>>& values) {
  Settings settings;
  for (const auto& [name, value] : values) {
    Setting setting;
    Error err;
    EXPECT_TRUE(SettingFromName(name, &setting)) << name;
    EXPECT_TRUE(SetSetting(setting, value, &settings, &err)) << name << " = " << value;
  }
  return settings;
}

/// The kinds as letters, one a line: Same, Indented, Changed, Removed.
std::string Kinds(const LineChanges& changes) {
  std::string kinds;
  for (const LineChange& line : changes.lines) kinds.push_back("SICR"[static_cast<int>(line.kind)]);
  return kinds;
}

struct Formatted {
  std::string output;
  LineTally tally;
};

/// The whole text through a run, as the program and the page make it.
Formatted Format(const std::string& bytes, Encoding encoding, const Settings& settings) {
  MemorySource source(bytes);
  StringSink sink;
  TextRun run;
  run.Start(&source, RunOptions{NamedEncoding{encoding}, settings, false, /*tally=*/true});
  Error err;
  EXPECT_EQ(run.Decide(&err), TextRun::Status::kDone);
  EXPECT_EQ(run.Format(&sink, &err), TextRun::Status::kDone);
  return {sink.bytes(), run.tally()};
}

/// The copy as the lines say it is: every line written, each with its end.
std::string CopyOf(const LineChanges& changes, const std::string& line_end) {
  std::string copy;
  for (const LineChange& line : changes.lines) {
    if (line.kind != LineKind::kRemoved) copy += line.after + line_end;
  }
  return copy;
}

// Empty lines before the first text, alone, in runs of two and three; an
// opener the settings may add (―), leading spaces of both widths.
constexpr char16_t Chapter[] =
    u"\n【漢】\n\n  あ漢\n「あ」\n―漢\n\n\n◇\n漢あ\n\n\n\n漢\n　「あ」\n";

TEST(LineChanges, EachSettingGivesTheLinesTheRunMakes) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    const char* kinds;
  } cases[] = {
      {{}, "RIRISIRRIIRRRIS"},
      // The first scene-break of a run of empty lines stand for the scene
      // break; one empty line is kept before a line of a scene mark alone.
      {{{"blank-lines", "scenes"}}, "RIRISISSIISSRIS"},
      {{{"blank-lines", "scenes"}, {"scene-break", "3"}}, "RIRISISRIISSSIS"},
      {{{"blank-lines", "keep"}}, "SISISISSIISSSIS"},
      {{{"leading-spaces", "normalise"}}, "RIRISIRRIIRRRIC"},
      {{{"openers", "document―"}, {"line-ends", "lf"}}, "RIRISSRRIIRRRIS"},
      {{{"blank-lines", "scenes"}, {"leading-spaces", "normalise"}, {"line-ends", "lf"}},
       "RIRISISSIISSRIC"},
  };
  for (const Case& c : cases) {
    const Settings settings = SettingsOf(c.settings);
    for (Encoding encoding : AllEncodings) {
      const std::string text = Encode(Chapter, encoding);
      const std::string what = std::string(TableOf(encoding).name) + " " +
                               (c.settings.empty() ? "" : c.settings[0].second);
      LineChanges changes;
      Error err;
      ASSERT_TRUE(
          ChangesOfLines(text, true, NamedEncoding{encoding}, settings, 100, &changes, &err))
          << what;
      EXPECT_EQ(Kinds(changes), c.kinds) << what;
      const Formatted run = Format(text, encoding, settings);
      const std::string line_end =
          Encode(settings.line_ends == LineEnds::kLf ? u"\n" : u"\r\n", encoding);
      EXPECT_EQ(CopyOf(changes, line_end), run.output) << what;
      const std::string kinds = Kinds(changes);
      const auto count = [&kinds](char kind) {
        return static_cast<std::uint64_t>(std::count(kinds.begin(), kinds.end(), kind));
      };
      EXPECT_EQ(count('I'), run.tally.indented) << what;
      EXPECT_EQ(count('R'), run.tally.dropped) << what;
      EXPECT_EQ(count('S') + count('C'), run.tally.kept + run.tally.blank) << what;
    }
  }
}

TEST(LineChanges, LinesAreTheInputsAndTheCopys) {
  const Encoding encoding = Encoding::kShiftJis;
  LineChanges changes;
  Error err;
  ASSERT_TRUE(ChangesOfLines(Encode(u"  あ\n\t　「漢」\n", encoding), true, std::nullopt,
                             SettingsOf({{"leading-spaces", "normalise"}}), 100, &changes, &err));
  ASSERT_EQ(Kinds(changes), "IC");
  EXPECT_EQ(changes.lines[0].before, Encode(u"  あ", encoding));
  EXPECT_EQ(changes.lines[0].after, Encode(u"　あ", encoding));
  EXPECT_EQ(changes.lines[1].before, Encode(u"\t　「漢」", encoding));
  EXPECT_EQ(changes.lines[1].after, Encode(u"「漢」", encoding));
}

TEST(LineChanges, ALineLongerThanAPieceIsOneLine) {
  for (Encoding encoding : AllEncodings) {
    const std::string long_line = Encode(std::u16string(3000, u'あ'), encoding);
    LineChanges changes;
    Error err;
    ASSERT_TRUE(ChangesOfLines(long_line + Encode(u"\n「漢」\n", encoding), true,
                               NamedEncoding{encoding}, Settings{}, 100, &changes, &err));
    ASSERT_EQ(Kinds(changes), "IS") << TableOf(encoding).name;
    EXPECT_EQ(changes.lines[0].before, long_line);
    EXPECT_EQ(changes.lines[0].after, Encode(u"　", encoding) + long_line);
  }
}

TEST(LineChanges, LinesEndAsTheReaderCutsThem) {
  struct Case {
    const char* what;
    std::string text;
    const char* kinds;
  } cases[] = {
      // A CR alone ends each line; a CR inside a text of CR LF lines does not.
      {"CR", "\x82\xa0\r\x81\x75\x82\xa0\x81\x76\r\r\x8a\xbf\r", "ISRI"},
      {"CR in CR LF", "\x82\xa0\r\x81\x75\r\n\r\n\x8a\xbf\r\n", "IRI"},
  };
  for (const Case& c : cases) {
    LineChanges changes;
    Error err;
    ASSERT_TRUE(ChangesOfLines(c.text, true, std::nullopt, Settings{}, 100, &changes, &err))
        << c.what;
    EXPECT_EQ(Kinds(changes), c.kinds) << c.what;
    EXPECT_EQ(changes.encoding, Encoding::kShiftJis) << c.what;
  }
}

TEST(LineChanges, AHeadLeavesOutWhatItsEndLeavesOpen) {
  const Encoding encoding = Encoding::kUtf8;
  const Settings scenes = SettingsOf({{"blank-lines", "scenes"}});
  struct Case {
    const char16_t* text;
    bool whole;
    std::size_t limit;
    const char* kinds;
  } cases[] = {
      {u"あ\n\n\n漢あ", true, 100, "ISSI"},
      // Cut off: the last line, which has begun, so that the empty lines
      // before it make a scene break all the same.
      {u"あ\n\n\n漢あ", false, 100, "ISS"},
      // Empty lines at the end of a head: what follows them decides.
      {u"あ\n\n\n", false, 100, "I"},
      {u"あ\n\n\n", true, 100, "IRR"},
      {u"あ漢あ漢", false, 100, "I"},  // the only line
      // The limit: empty lines at it are settled by the text after them.
      {u"あ\n\n\n漢\nあ\n", true, 3, "ISS"},
      {u"あ\n\n\n漢\nあ\n", true, 1, "I"},
  };
  for (const Case& c : cases) {
    LineChanges changes;
    Error err;
    ASSERT_TRUE(ChangesOfLines(Encode(c.text, encoding), c.whole, std::nullopt, scenes, c.limit,
                               &changes, &err));
    EXPECT_EQ(Kinds(changes), c.kinds) << c.kinds;
  }
}

TEST(LineChanges, ARefusedInputSaysWhy) {
  LineChanges changes;
  Error err;
  EXPECT_FALSE(ChangesOfLines(std::string("\xFF\xFE\0\0a\0\0\0", 8), true, std::nullopt, Settings{},
                              100, &changes, &err));
  EXPECT_EQ(err.fault, Fault::kUtf32);
}

}  // namespace
