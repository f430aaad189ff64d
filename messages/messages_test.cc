/*
 * Tests of the message module: how names are escaped, that a failure is one line, that every
 * wording exists in both languages with the same placeholders, that filled-in values are never
 * expanded again, the singular and plural forms of warnings, refused settings, the language a
 * locale picks, and the usage and help texts. The language is state shared by every later message,
 * so each test that switches to Japanese sets English back before it ends; the tests expect
 * English when they start.
 */
#include "messages/messages.h"

#include "app/options.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "format/settings.h"
#include "textio/encoding.h"

namespace {

// Escapes are written in lower-case hex. In "\xB1\x8A\xBF", B1 and BF are A0 or above and stay,
// while 8A is a raw byte between 80 and 9F outside a UTF-8 character and becomes "\x8a".
TEST(Messages, ControlBytesAreShownEscaped) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"a.txt", "a.txt"},
      {"a\nb.txt", "a\\nb.txt"},
      {"\ta\r", "\\ta\\r"},
      {"\x1b[2Jx", "\\x1b[2Jx"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\x1f ", "\\x7f\\x1f "},
      // Bytes of names in the user's encoding stay (あ in UTF-8, é in Latin-1,
      // ｱ in Shift_JIS), but for the bytes 80 to 9F outside a UTF-8 character,
      // which a terminal may take for C1 controls: the lead bytes of 漢 (8A BF)
      // and 表 (95 5C) in Shift_JIS.
      {"\xE3\x81\x82\xFF", "\xE3\x81\x82\xFF"},
      {"caf\xE9.txt", "caf\xE9.txt"},
      {"\xB1\x8A\xBF.txt", "\xB1\\x8a\xBF.txt"},
      {"\x95\x5C.txt", "\\x95\\.txt"},
      {"C:\\a\\b", "C:\\a\\b"},
      // The C1 controls in UTF-8 (CSI, NEL), both bytes; not a Shift_JIS name
      // whose bytes only look alike elsewhere (C2 is ﾂ there, A0 no control).
      {"\xC2\x9B"
       "2J",
       "\\xc2\\x9b2J"},
      {"a\xC2\x85"
       "b",
       "a\\xc2\\x85b"},
      {"\xC2\xA0\xC2\x7F", "\xC2\xA0\xC2\\x7f"},
      // The same controls as raw bytes, outside a UTF-8 character.
      {"\x9B"
       "2J",
       "\\x9b2J"},
      {"a\x85"
       "b\x80\x9F",
       "a\\x85b\\x80\\x9f"},
      {"\xE3\x81\x9B\x9B", "\xE3\x81\x9B\\x9b"},
      {"\xE3\x9B"
       "2J",
       "\xE3\\x9b2J"},
  };
  // The expected text is streamed with a failure so the case that broke can be found.
  for (const auto& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
}

// The newline inside the subject is escaped, so the only newline is the one that ends the message.
TEST(Messages, OneLineWithItsSubject) {
  Error error{Fault::kReadOnlyOutput};
  error.subject = "OutData/a\n.txt";
  EXPECT_EQ(MessageLine(error),
            "paraindent: OutData/a\\n.txt: the earlier output is read-only; it is left as it is\n");
  EXPECT_EQ(MessageLine(Error{Fault::kEmptyName}), "paraindent: the file name is empty\n");
}

/// The placeholders a text holds, in order of first appearance.
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> found;
  // Each '{' is paired with the next '}' after it, and a '{' with none after it adds nothing.
  // Because the results go into a set, a repeated placeholder counts once and their order does not
  // matter, so one language may use {1} before {0}.
  for (std::size_t at = 0; (at = text.find('{', at)) != std::string::npos; ++at) {
    const std::size_t close = text.find('}', at);
    if (close != std::string::npos) found.insert(text.substr(at, close - at + 1));
  }
  return found;
}

TEST(Messages, EveryMessageInBothLanguagesWithTheSamePlaceholders) {
  for (int i = 0; i < FaultCount(); ++i) {
    const Fault fault = static_cast<Fault>(i);
    const std::string english = WordingOf(fault, Language::kEnglish);
    const std::string japanese = WordingOf(fault, Language::kJapanese);
    EXPECT_FALSE(english.empty()) << i;
    EXPECT_FALSE(japanese.empty()) << i;
    EXPECT_EQ(Placeholders(english), Placeholders(japanese)) << english << " / " << japanese;
    // Only these two faults may have the same wording in both languages; every other fault must
    // differ.
    if (fault != Fault::kSystem && fault != Fault::kBrokenPipe) {
      EXPECT_NE(english, japanese) << english;
    }
  }
  // The marks fill {0} to {4}. A mark found in one language's text but not the other shows that a
  // placeholder is used in only one of them.
  const std::vector<std::string> marks = {"<0>", "<1>", "<2>", "<3>", "<4>"};
  // Only the texts up to kEncodingDetected are checked here; the layout and length texts are left
  // out of this list.
  for (Text text : {Text::kUsage, Text::kHelp, Text::kHelpForDrops, Text::kPressEnter, Text::kWrote,
                    Text::kWroteTotal, Text::kCounts, Text::kProgress, Text::kStandardInput,
                    Text::kStandardOutput, Text::kSettingsFor, Text::kSettingsForStandardInput,
                    Text::kNoSettingsFile, Text::kSettingDefault, Text::kSettingFromCommandLine,
                    Text::kEncodingDetected}) {
    SetLanguage(Language::kEnglish);
    const std::string english = Say(text, marks);
    SetLanguage(Language::kJapanese);
    const std::string japanese = Say(text, marks);
    EXPECT_NE(english, japanese);
    for (const std::string& mark : marks) {
      EXPECT_EQ(english.find(mark) == std::string::npos, japanese.find(mark) == std::string::npos)
          << english << " / " << japanese;
    }
  }
  // Sets the shared language back for the tests after this one.
  SetLanguage(Language::kEnglish);
}

TEST(Messages, WhatIsPutInIsNeverReadAsAPlaceholder) {
  // "{1}" is passed as the value of {0}. The expected line keeps it literally, so a value put into
  // the wording must not be read again as a placeholder.
  Error error(Fault::kMarkContradicts, {"{1}", "EUC-JP"});
  EXPECT_EQ(Describe(error),
            "this file opens with a {1} byte-order mark; it cannot be read as EUC-JP");
  // A count of "3" adds the clause about the first 64 KiB. The test below passes a count of "1",
  // and that clause is left out.
  error = Error(Fault::kIllFormedBytes, {"12", "UTF-8", "3"});
  EXPECT_EQ(Describe(error),
            "line 12 holds bytes that are not valid UTF-8, the first of 3 such "
            "places seen in the first 64 KiB; they were copied as they are");
  SetLanguage(Language::kJapanese);
  EXPECT_EQ(Describe(error),
            "12 行目に UTF-8 として正しくないバイトがあります（先頭の 64 KiB に 3 "
            "か所）。そのまま書き出しました");
  error.subject = "a.txt";
  // rfind with position 0 tests for a prefix. It shows that the Japanese warning mark comes after
  // the subject and before the reason.
  EXPECT_EQ(MessageLine(error).rfind("paraindent: a.txt: 警告: 12 行目に", 0), 0u);
  SetLanguage(Language::kEnglish);
}

TEST(Messages, WarningsInBothLanguages) {
  struct Case {
    Error error;
    std::string english, japanese;
  } cases[] = {
      // A count of one, in the singular where the language has one.
      {Error(Fault::kTextCutAtEndMark, {"3", "1"}),
       "the text ends at an end-of-file mark (0x1A) at byte 3; the byte after it was left out",
       "3 バイト目のファイル終端記号（0x1A）でテキストが終わっています。その後の 1 "
       "バイトは含めていません"},
      {Error(Fault::kTextCutAtEndMark, {"3", "11"}),
       "the text ends at an end-of-file mark (0x1A) at byte 3; the 11 bytes after it were left out",
       "3 バイト目のファイル終端記号（0x1A）でテキストが終わっています。その後の 11 "
       "バイトは含めていません"},
      {Error(Fault::kIllFormedBytes, {"2", "UTF-8", "1"}),
       "line 2 holds bytes that are not valid UTF-8; they were copied as they are",
       "2 行目に UTF-8 として正しくないバイトがあります。そのまま書き出しました"},
      {Error(Fault::kNoJapanese, {"Shift_JIS"}),
       "the text holds no Japanese to judge its encoding by; formatted as Shift_JIS (name another "
       "with --encoding)",
       "テキストに日本語の文字がないため、文字コードを判断できませんでした。Shift_JIS "
       "として整形しました。違う場合は --encoding で文字コードを指定してください"},
      {Error(Fault::kNamedEncodingContradicted, {"Shift_JIS", "UTF-8"}),
       "formatted as Shift_JIS, as named, but it reads as UTF-8",
       "指定どおり Shift_JIS として整形しましたが、内容は UTF-8 のようです"},
      {Error(Fault::kNamedEncodingContradicted, {"EUC-JP", "Shift_JIS", "novel/paraindent.toml:1"}),
       "formatted as EUC-JP, as novel/paraindent.toml:1 names, but it reads as Shift_JIS",
       "novel/paraindent.toml:1 の指定どおり EUC-JP として整形しましたが、内容は Shift_JIS のようです"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(c.error), c.english);
    SetLanguage(Language::kJapanese);
    EXPECT_EQ(Describe(c.error), c.japanese);
    SetLanguage(Language::kEnglish);
  }
}

TEST(Messages, ARefusedValueIsToldWithItsSettingsNameAndValues) {
  struct Case {
    Setting setting;
    std::string english, japanese;
  } cases[] = {
      {Setting::kBlankLines, "unknown blank-lines value 'x' (known: drop, scenes, keep)",
       "blank-lines に「x」は指定できません（使えるもの: drop, scenes, keep）"},
      {Setting::kLeadingSpaces, "unknown leading-spaces value 'x' (known: keep, normalise)",
       "leading-spaces に「x」は指定できません（使えるもの: keep, normalise）"},
      {Setting::kLineEnds, "unknown line-ends value 'x' (known: crlf, lf)",
       "line-ends に「x」は指定できません（使えるもの: crlf, lf）"},
      {Setting::kSceneBreak, "scene-break must be a whole number from 1 up, not 'x'",
       "scene-break には 1 以上の整数を指定してください。「x」は使えません"},
  };
  for (const auto& c : cases) {
    // The refusal is built for the value "x". Its description names the setting and lists that
    // setting's known values, or for scene-break gives the allowed range.
    const Error refusal = SettingRefusal(c.setting, "x");
    EXPECT_EQ(Describe(refusal), c.english);
    SetLanguage(Language::kJapanese);
    EXPECT_EQ(Describe(refusal), c.japanese);
    SetLanguage(Language::kEnglish);
  }
  // An option given no value lists the values of its own setting.
  EXPECT_EQ(Describe(Error(Fault::kOptionNeedsValue, {"--line-ends"})),
            "option '--line-ends' needs a value (known: crlf, lf)");
}

// The language part must be exactly "ja", so "jaws.UTF-8" gives English, and the character set
// must be UTF-8, in either spelling.
TEST(Messages, TheLanguageOfALocale) {
  struct Case {
    const char *lc_all, *lc_messages, *lang;
    Language language;
  } cases[] = {
      {nullptr, nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
      {nullptr, nullptr, "ja_JP.utf8", Language::kJapanese},
      {nullptr, nullptr, "ja.UTF-8", Language::kJapanese},
      {nullptr, nullptr, "ja_JP.UTF-8@ja", Language::kJapanese},
      // A terminal in another character set would garble Japanese.
      {nullptr, nullptr, "ja_JP.eucJP", Language::kEnglish},
      {nullptr, nullptr, "ja_JP", Language::kEnglish},
      {nullptr, nullptr, "C", Language::kEnglish},
      {nullptr, nullptr, "POSIX", Language::kEnglish},
      {nullptr, nullptr, "en_US.UTF-8", Language::kEnglish},
      {nullptr, nullptr, "jaws.UTF-8", Language::kEnglish},
      // LC_ALL first, then LC_MESSAGES, then LANG; an empty one counts as unset.
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
      {"", "ja_JP.UTF-8", "C", Language::kJapanese},
      {nullptr, "C", "ja_JP.UTF-8", Language::kEnglish},
      {"ja_JP.UTF-8", "C", "C", Language::kJapanese},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageOfLocale(c.lc_all, c.lc_messages, c.lang), c.language)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(Messages, UsageAndHelpTellTheSameSynopsis) {
  const std::string synopsis =
      "paraindent [-q] [-j N] [-e encoding] [--setting=value ...] [--] file ...";
  // Help is given the options text from the option table, so the table and the help cannot drift
  // apart.
  const std::string usage = Say(Text::kUsage), help = Say(Text::kHelp, {OptionsHelp(false)});
  EXPECT_EQ(usage.rfind("usage: " + synopsis, 0), 0u);
  // The usage text must fit on one line, because it is shown on its own when the command line
  // cannot be used.
  EXPECT_EQ(usage.find('\n'), std::string::npos);
  EXPECT_EQ(help.rfind("usage: " + synopsis + "\n", 0), 0u);
  // EncodingNames is the list of encoding names, so help must list every encoding the program
  // accepts.
  for (const char* part : {"-e, --encoding=NAME", "-q, --quiet", "-h, --help", "--version",
                           EncodingNames, "exit status: 0"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

}  // namespace
