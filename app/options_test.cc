/*
 * Checks the options table from three sides: how WrapText breaks English and Japanese text, the
 * help OptionsHelp builds in each language, and whether the table, the two lookups and the
 * command-line parser agree. The help test looks for fixed fragments, then walks the help a line
 * at a time to check each line's width and to count the entries. The parser test gives
 * ParseCommandLine each form of each option, with each word it lists, followed by a file name, and
 * then checks that each setting has its own option.
 */
#include "app/options.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "messages/messages.h"

namespace {

using Lines = std::vector<std::string>;

// Each case is a text, a width in display columns and the lines expected; a wide character counts
// two, so "漢字 ab" takes 4 + 1 + 2 = 7 columns and fits width 7 but not 6.
TEST(Options, WrapBreaksAtSpacesAndBetweenJapanesePhrases) {
  struct Case {
    std::string text;
    std::size_t width;
    Lines lines;
  } cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one  two", 3, {"one", "two"}},
      // A word is never cut: one too long runs past the width.
      {"a verylongword b", 5, {"a", "verylongword", "b"}},
      // Japanese breaks after 、 and 。 and around brackets, not inside a phrase.
      {"あいう、えお。かき", 10, {"あいう、", "えお。かき"}},
      {"あい（うえ）お", 6, {"あい", "（うえ）", "お"}},
      {"あいうえおかきくけこ", 6, {"あいうえおかきくけこ"}},
      // A Latin word keeps its particle; a space before one is no place to break.
      {"xx BOM に従う", 6, {"xx", "BOM に従う"}},
      {"drop は空行を、scenes は", 16, {"drop は空行を、", "scenes は"}},
      // Wide characters take two columns each.
      {"漢字 ab cd", 6, {"漢字", "ab cd"}},
      {"漢字 ab cd", 7, {"漢字 ab", "cd"}},
      {"", 10, {}},
  };
  // The text is streamed after a failure, which names the failing case.
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.lines) << c.text;
}

TEST(Options, HelpListsEveryOptionWithinTheWidthInBothLanguages) {
  // Lines of the help as they stood before it was made from the table.
  const Lines english = {
      "  -e, --encoding=NAME  the encoding of every input, instead of judging it:\n"
      "                       shift_jis, utf-8, utf-16, utf-16le, utf-16be, euc-jp",
      "  -q, --quiet          no warnings (errors are always shown)\n",
      "      --blank-lines=drop|scenes|keep\n                       empty lines removed;",
      "      --scene-break=N  the empty lines in a row that mark a change of scene (2)\n",
      "      --leading-spaces=keep|normalise\n",
      "      --line-ends=crlf|lf\n                       the copy's line ends (crlf)\n",
      "      --settings=FILE  the settings file of every input\n",
      "  -h, --help           show this help and end\n",
      "  --                   every argument after this is a file name\n",
  };
  const Lines japanese = {
      "  -e, --encoding=名前  すべてのファイルを、判断せずにこの文字コードで読む:\n"
      "                       shift_jis, utf-8, utf-16, utf-16le, utf-16be, euc-jp",
      "      --scene-break=数 場面転換とみなす、続いた空行の数（既定は 2）\n",
      "      --line-ends=crlf|lf\n                       改行コード（既定は crlf）\n",
      "      --settings=ファイル\n                       すべてのファイルにこの設定ファイルを使う\n",
      "  --                   これより後ろはすべてファイル名として扱う\n",
  };
  // Each fragment must appear whole: names padded to column 23, or names alone on their line with
  // the meaning on the next, and wrapped continuations indented by 23 spaces.
  for (bool in_japanese : {false, true}) {
    const std::string help = OptionsHelp(in_japanese);
    for (const std::string& part : in_japanese ? japanese : english) {
      EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    // A '{' left in the help is a {values} or {default} placeholder that was not replaced.
    EXPECT_EQ(help.find('{'), std::string::npos) << help;
    std::size_t at = 0, entries = 0;
    // Each pass takes the text up to the next '\n'; at ends just past the last one, so text after
    // the final line end leaves it short of the help's size.
    for (std::size_t end; (end = help.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = help.substr(at, end - at);
      EXPECT_LE(DisplayWidth(line), 79u) << line;
      // An entry's first line starts with "  -" (a short name, or "--" itself) or with six spaces
      // and "--" (a long name only); continuation lines start with 23 spaces and match neither.
      if (line.rfind("  -", 0) == 0 || line.rfind("      --", 0) == 0) ++entries;
    }
    EXPECT_EQ(at, help.size()) << "the help ends with a line end";
    EXPECT_EQ(entries, std::size(Options));
  }
}

TEST(Options, EveryOptionAndEveryWordItListsIsTakenByTheParser) {
  // Every long and short form goes into names, so an option whose form repeats another's fails its
  // insert.
  std::set<std::string> names;
  std::set<Setting> settings;
  for (const Option& option : Options) {
    if (option.kind == OptionKind::kEndOfOptions) continue;
    const std::string long_form = std::string("--") + option.long_name;
    EXPECT_TRUE(names.insert(long_form).second) << long_form;
    EXPECT_EQ(FindLongOption(option.long_name), &option);
    std::vector<std::string> forms = {long_form};
    if (option.short_name) {
      forms.push_back(std::string("-") + option.short_name);
      EXPECT_TRUE(names.insert(forms.back()).second) << forms.back();
      EXPECT_EQ(FindShortOption(option.short_name), &option);
    }
    if (option.kind == OptionKind::kSetting) settings.insert(option.setting);
    std::vector<std::string> values = OptionWords(option);
    // A settings file takes a name of the user's own, for which OptionWords lists nothing, so one
    // name is given to parse.
    if (option.kind == OptionKind::kSettingsFile) values = {"my.toml"};
    if (option.kind == OptionKind::kJobs) values = {"4"};
    // An option that lists words must take a value, and one that takes a value must have words to
    // try.
    EXPECT_EQ(values.empty(), !TakesValue(option)) << long_form;
    for (const std::string& form : forms) {
      // An option with no value is tried once with an empty string, which adds no argument;
      // "a.txt" follows so the line names a file.
      for (const std::string& value : values.empty() ? Lines{""} : values) {
        std::vector<std::string> arguments = {form};
        if (!value.empty()) arguments.push_back(value);
        arguments.push_back("a.txt");
        CommandLine line;
        Error err;
        EXPECT_TRUE(ParseCommandLine(arguments, &line, &err))
            << form << " " << value << ": " << Describe(err);
      }
    }
  }
  // Every setting is an option.
  for (Setting setting : AllSettings) {
    // Each setting must be the setting of some option, and finding the setting's own name as a
    // long form must give that option.
    EXPECT_TRUE(settings.count(setting)) << SettingName(setting);
    const Option* option = FindLongOption(SettingName(setting));
    ASSERT_NE(option, nullptr) << SettingName(setting);
    EXPECT_EQ(option->setting, setting);
  }
  // An empty name and '\0' must find nothing, though "--" has an empty long name and options
  // without a short form hold '\0'.
  EXPECT_EQ(FindLongOption(""), nullptr);
  EXPECT_EQ(FindShortOption('\0'), nullptr);
}

}  // namespace
