#ifndef PARAINDENT_MESSAGES_MESSAGES_H_
#define PARAINDENT_MESSAGES_MESSAGES_H_

#include <string>
#include <vector>

#include "format/manuscript_counts.h"
#include "format/page_layout.h"
#include "textio/error.h"

// Everything the program says, in one place, in English and in Japanese side
// by side: an Error becomes words here and nowhere else, and so do the help,
// the usage line and what a console window shows.

/// The program's name, as its messages open with it and --version gives it.
inline constexpr char ProgramName[] = "paraindent";

enum class Language { kEnglish, kJapanese };

/// The language every later message is given in; English until set.
void SetLanguage(Language language);
Language CurrentLanguage();

/// The language a POSIX locale asks for, as POSIX orders its variables:
/// LC_ALL, then LC_MESSAGES, then LANG, the first set and not empty. Japanese
/// for a Japanese locale whose character set is UTF-8 ("ja_JP.UTF-8"), so that
/// a terminal in another character set is never sent bytes it would garble;
/// English for everything else, "C", "POSIX" and none at all included.
Language LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang);

/// The reason an error gives, without its subject.
std::string Describe(const Error& error);

/// Where in the text a refusal is, as "line:column" of the input; empty for
/// a failure that names no place.
std::string PlaceOf(const Error& error);

/// The line a failure prints on standard error: "paraindent: subject: reason",
/// or "paraindent: reason" when it has no subject, with "warning: " before
/// the reason of a warning; always one line, whatever the subject holds. A
/// place in the text follows the subject: "a.txt:12:8: reason".
std::string MessageLine(const Error& error);

/// The program's other texts.
enum class Text {
  kUsage,         // the one line shown when the command line cannot be used
  kHelp,          // --help; {0}: the options, as the option table lists them
  kHelpForDrops,  // what the help adds where files are dropped on the program
  kPressEnter,    // before a console window of the program's own closes
  kWrote,         // {0}: the copy written, in the list a dropped run shows
  kWroteTotal,    // {0}: how many copies were written
  kCounts,        // --count: {0} the file, then its characters, lines, paragraphs, pages
  kProgress,      // a long run's progress: {0} files done of {1}, {2} MiB written, {3} MiB a second
  kStandardInput,  // what messages call them
  kStandardOutput,
  // --show-settings
  kSettingsFor,               // {0}: the input, {1}: its settings file or kNoSettingsFile
  kSettingsForStandardInput,  // {0}: its settings file or kNoSettingsFile
  kNoSettingsFile,
  kSettingDefault,  // where a setting came from
  kSettingFromCommandLine,
  kEncodingDetected,  // the line for an encoding not named
  // The counts in a layout and against a length.
  kLayoutPages,    // {0}: the layout's name (kLayoutName), {1}: its pages; after kCounts
  kLayoutName,     // {0}: characters a line, {1}: lines a page
  kLengthRange,    // {0}, {1}: the fewest and the most pages
  kLengthAtMost,   // {0}: the most pages
  kLengthAtLeast,  // {0}: the fewest pages
  kWithinLength,   // {0}: the length (kLengthRange and the like)
  kOverLength,     // {0}: pages over the most
  kOverLengthOne,  // the same, by one page
  kUnderLength,    // {0}: pages under the fewest
  kUnderLengthOne,
  kOutsideLength,  // without --count: {0} the file, {1} kOverLength or kUnderLength, {2} its
                   // pages, {3} the layout's name
  // The same three for one page.
  kLengthAtMostOne,
  kLengthAtLeastOne,
  kOutsideLengthOne,  // {0}, {1}, {3} as kOutsideLength
};
std::string Say(Text text, const std::vector<std::string>& args = {});

/// The layout as messages name it: "42×34", "42字×34行".
std::string LayoutName(const PageLayout& layout);

/// Where `verdict` puts a copy against `length`, in words ("over the length
/// by 3 pages"); empty for no length.
std::string LengthVerdictText(const LengthVerdict& verdict, const PageLength& length);

/// What --count adds after the 400-character pages: the pages of another
/// layout, and the verdict of a length; empty with neither.
std::string LayoutCountsText(const ManuscriptCounts& counts, const PageLayout& layout,
                             const PageLength& length);

/// `text` as it may go to a terminal: control bytes (below 0x20, and 0x7F)
/// written as \n, \t, \r or \xHH, and the C1 controls as \xHH, both in
/// UTF-8 (C2 80 to C2 9F, both bytes) and as raw bytes 80 to 9F outside a
/// UTF-8 character, so that a name can neither break a message into two
/// lines nor drive the terminal. Other bytes from 0x80 up stay: UTF-8, and
/// the bytes from A0 up of a name in another encoding (a Latin-1 é).
std::string EscapeControlBytes(const std::string& text);

/// For the test that every message has both languages and the same
/// placeholders in each: the number of faults, and the wording of one in a
/// language, before its placeholders are filled.
int FaultCount();
std::string WordingOf(Fault fault, Language language);

#endif  // PARAINDENT_MESSAGES_MESSAGES_H_
