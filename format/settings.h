#ifndef PARAINDENT_FORMAT_SETTINGS_H_
#define PARAINDENT_FORMAT_SETTINGS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "format/page_layout.h"
#include "textio/error.h"

// A writer's own conventions, which the copy follows. The defaults are the
// print manuscript's, byte for byte what the program has always written. The
// settings come by name and as text from a settings file, the command line or
// the page, and are read here alike, so that each says the same about a bad
// value. No file format is known here: the page has no settings file.

/// What becomes of empty lines.
enum class BlankLines {
  kDrop,    // every one removed: paragraphs are told by their indent
  kScenes,  // a run of at least scene_break becomes one, marking a change of scene
  kKeep,    // every one kept
};

/// What becomes of spaces at the start of a line.
enum class LeadingSpaces {
  kKeep,       // kept as they are: they are text
  kNormalise,  // removed before the rules decide, so a line gets one indent at most
};

/// The line end of the copy.
enum class LineEnds { kCrLf, kLf };

struct Settings {
  /// The characters that leave a line flush when they open it, as given:
  /// "document" (the four of the print manuscript), "wide", either followed
  /// by more characters, or the characters themselves. OpenerCharacters tells
  /// what it stands for.
  std::string openers = "document";
  BlankLines blank_lines = BlankLines::kDrop;
  /// With kScenes: the fewest empty lines in a row that mark a change of scene.
  std::uint32_t scene_break = 2;
  LeadingSpaces leading_spaces = LeadingSpaces::kKeep;
  LineEnds line_ends = LineEnds::kCrLf;
  /// The pages the counts lay the copy on, besides the 400-character sheet.
  PageLayout layout;
  /// The length the copy should have, in pages of the layout; open by default.
  PageLength length;
};

/// Each setting by its name in files, on the command line (--name) and in the
/// page's options.
enum class Setting {
  kOpeners,
  kBlankLines,
  kSceneBreak,
  kLeadingSpaces,
  kLineEnds,
  kLayout,
  kLength
};
inline constexpr Setting AllSettings[] = {
    Setting::kOpeners,  Setting::kBlankLines, Setting::kSceneBreak, Setting::kLeadingSpaces,
    Setting::kLineEnds, Setting::kLayout,     Setting::kLength};

const char* SettingName(Setting setting);
bool SettingFromName(std::string_view name, Setting* setting);

/// The setting a settings file names besides the formatting ones: the
/// encoding of every input it applies to, as -e takes it.
inline constexpr char EncodingSettingName[] = "encoding";

/// Every name a settings file takes, as messages list them: the settings and
/// the encoding.
std::string SettingNames();

/// The values a setting takes, as messages list them.
std::string SettingValues(Setting setting);

/// The setting whose values a refusal of `fault` is about; false for a
/// fault that refuses no setting's value.
bool SettingRefused(Fault fault, Setting* setting);

/// Sets `setting` from its text. False, with `err` saying which value of
/// which setting was refused, for text that is no value of it; `settings`
/// is then unchanged.
bool SetSetting(Setting setting, std::string_view value, Settings* settings, Error* err);

/// The error SetSetting gives for `value`, which is none of the setting's.
Error SettingRefusal(Setting setting, std::string_view value);

/// The setting's value as SetSetting takes it.
std::string SettingText(const Settings& settings, Setting setting);

/// The openers of "document": the print manuscript's. An existing indent, and
/// the opening brackets of dialogue and asides; the closing ones are no marks.
inline constexpr char32_t DocumentOpeners[] = U"\u3000\u300C\u300E\uFF08";  // 　「『（

/// What "wide" adds: the brackets, quotation marks and notes that novel
/// converters and style checkers leave flush, and the marks that stand alone
/// on a line at a change of scene. ― and … are left to the writer: guides
/// disagree on them.
inline constexpr char32_t WideOpeners[] =
    U"(\u3010\u300A\u3008\u226A\u3014\uFF3B[\uFF5B{\u301D\u201C\u2018\uFF1C<\uFF62"
    U"\u203B\u25C7\u25C6\u25A1\u25A0\u25CB\u25CF\u2606\u2605\uFF0A*";
// ( 【 《 〈 ≪ 〔 ［ [ ｛ { 〝 “ ‘ ＜ < ｢ ※ ◇ ◆ □ ■ ○ ● ☆ ★ ＊ *

/// The most characters openers may name, besides the word it may open with:
/// enough for any set of brackets and marks, and a bound on the rules' table
/// (a few hundred KiB at most; a few KiB for "wide").
constexpr std::size_t MaxOpeners = 64;

/// The characters `openers` stands for, the ideographic space always among
/// them (a line is never indented twice). Spaces between the characters are
/// there to be read and stand for nothing. False for text that is not
/// well-formed UTF-8 or names more than MaxOpeners characters.
bool OpenerCharacters(std::string_view openers, std::u32string* characters);

#endif  // PARAINDENT_FORMAT_SETTINGS_H_
