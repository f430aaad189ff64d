#ifndef PARAINDENT_APP_OPTIONS_H_
#define PARAINDENT_APP_OPTIONS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/settings.h"

// Every option of the command line, once: the parser looks them up here, and
// the help and the shell's completion are made from the same table, so that
// none of them can name an option the others do not know.

/// What an option does, as the parser acts on it.
enum class OptionKind {
  kEncoding,  // the encoding of every input: a value, one of the encodings' names
  kQuiet,
  kCount,
  kSetting,       // one of the settings: a value, as the setting takes it
  kSettingsFile,  // a value: a file's name
  kNoSettings,
  kShowSettings,
  kHelp,
  kVersion,
  kEndOfOptions,  // "--": every argument after it is a file
};

struct Option {
  /// The one letter of its short form ("-e"), or '\0' when it has none.
  char short_name;
  /// Its long form without the leading "--"; empty for "--" itself.
  const char* long_name;
  OptionKind kind;
  /// For kSetting: which one.
  Setting setting;
  /// What the help shows for the value, in English and in Japanese, where it
  /// stands for more than a few words; null to list the words it takes.
  const char* value_english;
  const char* value_japanese;
  /// What it does, in one line of each language, wrapped by the help.
  /// {values} stands for the words the value may be, {default} for the
  /// setting's default.
  const char* meaning_english;
  const char* meaning_japanese;
};

inline constexpr Option Options[] = {
    {'e',
     "encoding",
     OptionKind::kEncoding,
     {},
     "NAME",
     "名前",
     "the encoding of every input, instead of judging it: {values} (or the names browsers and "
     "iconv take: sjis, cp932, eucjp, utf8...; utf-16 follows the mark)",
     "すべてのファイルを、判断せずにこの文字コードで読む: {values}（sjis、cp932、eucjp、utf8 "
     "など、ブラウザーや iconv の名前も使えます。utf-16 は BOM に従います）"},
    {'q',
     "quiet",
     OptionKind::kQuiet,
     {},
     nullptr,
     nullptr,
     "no warnings (errors are always shown)",
     "警告を表示しない（エラーは必ず表示します）"},
    {'\0',
     "count",
     OptionKind::kCount,
     {},
     nullptr,
     nullptr,
     "print each copy's characters, lines, paragraphs and pages of a 400-character manuscript "
     "sheet (and of the layout, and whether the copy is within the length, when set)",
     "コピーごとに文字数、行数、段落数と、400字詰め原稿用紙での枚数を表示する（layout と length "
     "を指定すると、その書式での枚数と規定枚数に収まるかも）"},
    {'\0', "openers", OptionKind::kSetting, Setting::kOpeners, "SET", "文字",
     "the lines left unindented: document (those opening with \u3000 \u300C \u300E \uFF08), "
     "wide (brackets, notes and scene marks too), either followed by more characters, or the "
     "characters themselves",
     "字下げしない行の頭の文字。document は \u300C \u300E \uFF08 と全角の空白、wide はそれに"
     "ほかのかっこ、注記や場面転換の記号を加えたもの。どちらかの後ろに文字を足すことも、"
     "文字だけを並べることもできる"},
    {'\0', "blank-lines", OptionKind::kSetting, Setting::kBlankLines, nullptr, nullptr,
     "empty lines removed; a run of scene-break or more made one empty line; or every one kept",
     "drop は空行をすべて取り除き、scenes は scene-break 行以上続く空行を 1 行にまとめ、"
     "keep はすべて残す"},
    {'\0', "scene-break", OptionKind::kSetting, Setting::kSceneBreak, "N", "数",
     "the empty lines in a row that mark a change of scene ({default})",
     "場面転換とみなす、続いた空行の数（既定は {default}）"},
    {'\0', "leading-spaces", OptionKind::kSetting, Setting::kLeadingSpaces, nullptr, nullptr,
     "with normalise, the spaces, tabs and ideographic spaces that open a line go before it is "
     "judged",
     "normalise にすると、行頭の空白、タブ、全角の空白を取り除いてから行を判断する"},
    {'\0', "line-ends", OptionKind::kSetting, Setting::kLineEnds, nullptr, nullptr,
     "the copy's line ends ({default})", "改行コード（既定は {default}）"},
    {'\0', "layout", OptionKind::kSetting, Setting::kLayout, "CxL", "字x行",
     "the page --count lays the copy on: characters a line x lines a page, each from 10 to 60 "
     "({default}; 42x34, 40x40, 30x40...)",
     "--count で枚数を数える書式。1行の字数x1枚の行数で、どちらも 10 から 60 まで"
     "（既定は {default}。42x34、40x40、30x40 など）"},
    {'\0', "length", OptionKind::kSetting, Setting::kLength, "MIN-MAX", "最小-最大",
     "the length asked for, in pages of the layout (80-120, -100, 80-): --count says whether "
     "each copy is within it, and a copy outside it makes the status 3",
     "規定枚数（layout の枚数で。80-120、-100、80- など）。--count で収まっているかを示し、"
     "外れたコピーがあれば終了ステータスを 3 にする"},
    {'\0',
     "settings",
     OptionKind::kSettingsFile,
     {},
     "FILE",
     "ファイル",
     "the settings file of every input",
     "すべてのファイルにこの設定ファイルを使う"},
    {'\0',
     "no-settings",
     OptionKind::kNoSettings,
     {},
     nullptr,
     nullptr,
     "no settings file at all",
     "設定ファイルを使わない"},
    {'\0',
     "show-settings",
     OptionKind::kShowSettings,
     {},
     nullptr,
     nullptr,
     "show the settings of each file named (or of standard input) and where each came from, "
     "and end",
     "指定した各ファイル（なければ標準入力）の設定と、それぞれがどこから来たかを表示して"
     "終わる"},
    {'h',
     "help",
     OptionKind::kHelp,
     {},
     nullptr,
     nullptr,
     "show this help and end",
     "このヘルプを表示して終わる"},
    {'\0',
     "version",
     OptionKind::kVersion,
     {},
     nullptr,
     nullptr,
     "show the version and end",
     "バージョンを表示して終わる"},
    {'\0',
     "",
     OptionKind::kEndOfOptions,
     {},
     nullptr,
     nullptr,
     "every argument after this is a file name",
     "これより後ろはすべてファイル名として扱う"},
};

/// Whether the option takes a value: "--name=value", "--name value", and
/// for a short one "-xvalue" and "-x value".
constexpr bool TakesValue(const Option& option) {
  return option.kind == OptionKind::kEncoding || option.kind == OptionKind::kSetting ||
         option.kind == OptionKind::kSettingsFile;
}

/// The option whose long form is "--" followed by `name`, or null. "--"
/// itself is never found: it is no option's name.
const Option* FindLongOption(std::string_view name);
/// The option whose short form is "-" followed by `letter`, or null.
const Option* FindShortOption(char letter);

/// The words the option's value may be, as the encodings and the settings
/// list them themselves: every encoding's name, or each word a setting takes
/// (for a number, its first few). Empty for an option that takes none, or
/// takes a name of the user's own.
std::vector<std::string> OptionWords(const Option& option);

/// The options' part of the help: one entry each, its names and then its
/// meaning, wrapped to the help's width.
std::string OptionsHelp(bool japanese);

/// `text` cut into lines of at most `width` columns (an East Asian wide
/// character takes two): at spaces, which are dropped, and in Japanese after
/// a comma, a full stop or a closing bracket and before an opening one; never
/// between a Latin word and the Japanese after it (its particle). Where no
/// such place falls within `width`, the line runs on to the first one.
std::vector<std::string> WrapText(std::string_view text, std::size_t width);

/// The columns a terminal gives `text` (UTF-8).
std::size_t DisplayWidth(std::string_view text);

/// The completion's list of options: a line each, as the bash completion
/// reads it, `"-e --encoding: shift_jis utf-8 ..."`.
std::string CompletionOptions();

#endif  // PARAINDENT_APP_OPTIONS_H_
