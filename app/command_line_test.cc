/*
 * Runs ParseCommandLine over tables of argument lists, each case with a fresh CommandLine and
 * Error. Usable lines must return true with no fault and give the expected action, encoding,
 * files, quiet flag, job count or settings. Refused lines must return false, and Describe must
 * give exactly the expected message, or the case expects "" when only the usage line is due. The
 * cases cover values joined to an option or given as the next argument, "--" ending options, help
 * and version stopping the reading where they stand, and "/?", whose meaning depends on the
 * platform.
 */
#include "app/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "messages/messages.h"

namespace {

using Action = CommandLine::Action;
using Files = std::vector<std::string>;

TEST(CommandLine, UsableLines) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::optional<NamedEncoding> encoding;
    Files files;
    // Defaults to false, so a case without -q can leave it off the end of its initializer.
    bool quiet = false;
  } cases[] = {
      {{"a.txt"}, Action::kFormat, std::nullopt, {"a.txt"}},
      {{"a.txt", "b.txt", "c/d.txt"}, Action::kFormat, std::nullopt, {"a.txt", "b.txt", "c/d.txt"}},
      {{"-"}, Action::kFormat, std::nullopt, {"-"}},
      {{""}, Action::kFormat, std::nullopt, {""}},
      {{"a.txt", "-e", "euc-jp", "b.txt"},
       Action::kFormat,
       NamedEncoding{Encoding::kEucJp},
       {"a.txt", "b.txt"}},
      {{"-eutf-8", "a"}, Action::kFormat, NamedEncoding{Encoding::kUtf8}, {"a"}},
      {{"--encoding=UTF-16LE", "a"}, Action::kFormat, NamedEncoding{Encoding::kUtf16Le}, {"a"}},
      {{"--encoding", "utf-16be", "a"}, Action::kFormat, NamedEncoding{Encoding::kUtf16Be}, {"a"}},
      {{"-e", "sjis", "-e", "cp932", "a"},
       Action::kFormat,
       NamedEncoding{Encoding::kShiftJis},
       {"a"}},
      // A label with no byte order: UTF-16 as its mark says.
      {{"-e", " UTF-16 ", "-q", "a"},
       Action::kFormat,
       NamedEncoding{Encoding::kUtf16Le, true},
       {"a"},
       true},
      {{"--quiet", "-e", "windows-31j", "a"},
       Action::kFormat,
       NamedEncoding{Encoding::kShiftJis},
       {"a"},
       true},
      // After "--" everything is a file, "--" and "-h" included.
      {{"--", "-h", "--", "-e"}, Action::kFormat, std::nullopt, {"-h", "--", "-e"}},
      {{"-e", "euc-jp", "--", "-x.txt"},
       Action::kFormat,
       NamedEncoding{Encoding::kEucJp},
       {"-x.txt"}},
      {{"./-x.txt"}, Action::kFormat, std::nullopt, {"./-x.txt"}},
      // Help and version win where they stand, even with nothing else usable after.
      {{"-h"}, Action::kHelp, std::nullopt, {}},
      {{"a.txt", "--help", "--bogus"}, Action::kHelp, std::nullopt, {"a.txt"}},
      {{"--version", "-e", "nonsense"}, Action::kVersion, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    CommandLine line;
    Error err;
    // ASSERT ends the test at the first refused case, so the field checks below never read a
    // CommandLine the parser gave up on.
    ASSERT_TRUE(ParseCommandLine(c.arguments, &line, &err))
        << c.arguments.size() << ": " << Describe(err);
    EXPECT_EQ(line.action, c.action) << c.arguments[0];
    EXPECT_EQ(line.encoding, c.encoding) << c.arguments[0];
    EXPECT_EQ(line.files, c.files) << c.arguments[0];
    EXPECT_EQ(line.quiet, c.quiet) << c.arguments[0];
    // ParseCommandLine clears err first, so a usable line leaves it at Fault::kNone.
    EXPECT_EQ(err.fault, Fault::kNone);
  }
}

TEST(CommandLine, LinesThatCannotBeUsed) {
  // Unknown-encoding and missing-name messages end with the list of encoding names, so the
  // expected texts are built from EncodingNames instead of spelling it out.
  const std::string known = std::string(" (known: ") + EncodingNames + ")";
  struct Case {
    std::vector<std::string> arguments;
    // Empty when the line is refused with no fault, meaning only the usage line is due: no
    // arguments, a lone "--", or "-e utf-8", which sets an encoding but names no file.
    std::string err;
  } cases[] = {
      {{}, ""},
      {{"--"}, ""},
      {{"-e", "utf-8"}, ""},
      {{"-x"}, "unknown option '-x'"},
      {{"a.txt", "--helpme"}, "unknown option '--helpme'"},
      {{"-hx", "a.txt"}, "unknown option '-hx'"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      // A value joined to an option that takes none, and a name cut short.
      {{"--quiet=yes", "a"}, "unknown option '--quiet=yes'"},
      {{"-qq", "a"}, "unknown option '-qq'"},
      {{"--count=", "a"}, "unknown option '--count='"},
      {{"--=utf-8", "a"}, "unknown option '--=utf-8'"},
      {{"--encod=utf-8", "a"}, "unknown option '--encod=utf-8'"},
      {{"-e", "latin-1", "a"}, "unknown encoding 'latin-1'" + known},
      {{"--encoding=", "a"},
       std::string("option '--encoding' needs an encoding name (") + EncodingNames + ")"},
      {{"a", "-e"}, std::string("option '-e' needs an encoding name (") + EncodingNames + ")"},
      {{"a", "--encoding"},
       std::string("option '--encoding' needs an encoding name (") + EncodingNames + ")"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    Error err;
    EXPECT_FALSE(ParseCommandLine(c.arguments, &line, &err)) << c.err;
    // A case with no fault is compared as "" and not through Describe, matching how the usage-only
    // cases are written above.
    EXPECT_EQ(err.fault == Fault::kNone ? "" : Describe(err), c.err);
  }
}

TEST(CommandLine, Jobs) {
  // The last count given wins: "--jobs 2" then "-j3" leaves 3. With no -j, jobs stays 0.
  const std::pair<std::vector<std::string>, unsigned> usable[] = {
      {{"a"}, 0},
      {{"-j", "4", "a"}, 4},
      {{"-j1", "a"}, 1},
      {{"--jobs=16", "a"}, 16},
      {{"--jobs", "2", "-j3", "a"}, 3},
  };
  for (const auto& [arguments, jobs] : usable) {
    CommandLine line;
    Error err;
    ASSERT_TRUE(ParseCommandLine(arguments, &line, &err)) << arguments[0] << ": " << Describe(err);
    EXPECT_EQ(line.jobs, jobs) << arguments[0];
  }
  // The common middle of every refusal. The option name as typed goes before it and the refused
  // value after it, empty when there is none.
  const std::string needs = "' needs the number of files to format at once, 1 or more (not '";
  // "-j 4" is one argument, so " 4" is its joined value and the space makes it refused.
  // "-j9999999" has seven digits, past the six accepted, so it is refused without being converted.
  // A trailing "-j" has no value, and its message shows an empty one.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"-j", "0", "a"}, "option '-j" + needs + "0')"},
      {{"--jobs=", "a"}, "option '--jobs" + needs + "')"},
      {{"--jobs=-2", "a"}, "option '--jobs" + needs + "-2')"},
      {{"-j", "four", "a"}, "option '-j" + needs + "four')"},
      {{"-j 4", "a"}, "option '-j" + needs + " 4')"},
      {{"-j9999999", "a"}, "option '-j" + needs + "9999999')"},
      {{"a", "-j"}, "option '-j" + needs + "')"},
  };
  for (const auto& [arguments, message] : refused) {
    CommandLine line;
    Error err;
    EXPECT_FALSE(ParseCommandLine(arguments, &line, &err)) << message;
    EXPECT_EQ(Describe(err), message);
  }
}

TEST(CommandLine, SettingsAsOptions) {
  struct Case {
    std::vector<std::string> arguments;
    // Built below from line.settings, then settings_file or no_settings.
    std::string settings;  // "name=value" each, in order; then the settings file
  } cases[] = {
      {{"--openers=wide", "a"}, "openers=wide "},
      {{"--blank-lines", "scenes", "--scene-break=3", "a"}, "blank-lines=scenes scene-break=3 "},
      {{"a", "--leading-spaces", "normalise", "--line-ends=lf"},
       "leading-spaces=normalise line-ends=lf "},
      // Given twice, both are kept; the later wins where they are applied.
      {{"--line-ends=lf", "--line-ends=crlf", "a"}, "line-ends=lf line-ends=crlf "},
      {{"--openers=", "a"}, "openers= "},
      {{"--marks-space=add", "--ellipses", "even", "--dashes=even", "--closing-period=drop",
        "--halfwidth-marks=fullwidth", "--trailing-spaces=trim", "a"},
       "marks-space=add ellipses=even dashes=even closing-period=drop halfwidth-marks=fullwidth "
       "trailing-spaces=trim "},
      {{"--settings", "my.toml", "a"}, "file my.toml"},
      {{"--settings=my.toml", "--no-settings", "a"}, "no file"},
      {{"--no-settings", "--settings=my.toml", "a"}, "file my.toml"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    Error err;
    ASSERT_TRUE(ParseCommandLine(c.arguments, &line, &err))
        << c.arguments[0] << ": " << Describe(err);
    std::string settings;
    for (const auto& [setting, value] : line.settings)
      settings += std::string(SettingName(setting)) + "=" + value + " ";
    // --settings clears no_settings and --no-settings resets settings_file, so at most one of
    // these two lines adds text, and the last of the two options wins.
    if (line.settings_file) settings += "file " + *line.settings_file;
    if (line.no_settings) settings += "no file";
    EXPECT_EQ(settings, c.settings) << c.arguments[0];
    EXPECT_EQ(line.files, Files{"a"}) << c.arguments[0];
  }
  // --show-settings needs no file: standard input's, the current folder's.
  CommandLine line;
  Error err;
  // With --show-settings ParseCommandLine returns true even with no file, which a format run would
  // not.
  ASSERT_TRUE(ParseCommandLine({"--show-settings"}, &line, &err));
  EXPECT_EQ(line.action, Action::kShowSettings);
  // line and err are reused, and ParseCommandLine resets both first, so nothing carries over from
  // the previous call.
  ASSERT_TRUE(ParseCommandLine({"--show-settings", "--openers=wide", "novel"}, &line, &err));
  EXPECT_EQ(line.action, Action::kShowSettings);
  EXPECT_EQ(line.files, Files{"novel"});
}

// These messages come from SetSetting, which ReadValue calls on a throwaway Settings, so a bad
// value is refused while the line is read and not only when it is applied.
TEST(CommandLine, SettingsThatCannotBeUsed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"--blank-lines=sceens", "a"},
       "unknown blank-lines value 'sceens' (known: drop, scenes, keep)"},
      {{"--scene-break", "two", "a"}, "scene-break must be a whole number from 1 up, not 'two'"},
      {{"--scene-break= 2", "a"}, "scene-break must be a whole number from 1 up, not ' 2'"},
      {{"--leading-spaces=strip", "a"},
       "unknown leading-spaces value 'strip' (known: keep, normalise)"},
      {{"--line-ends=cr", "a"}, "unknown line-ends value 'cr' (known: crlf, lf)"},
      {{"--halfwidth-marks=full", "a"},
       "unknown halfwidth-marks value 'full' (known: keep, fullwidth)"},
      {{"--trailing-spaces=TRIM", "a"}, "unknown trailing-spaces value 'TRIM' (known: keep, trim)"},
      {{"--settings=", "a"}, "option '--settings' needs the name of a settings file"},
      {{"--openers=\xE3\x80", "a"},
       "openers must be document or wide, either followed by more characters, or up to 64 "
       "characters of UTF-8 text, not '\\xe3\\x80'"},
      {{"--openers=" + std::string(65, 'x'), "a"},
       "openers must be document or wide, either followed by more characters, or up to 64 "
       "characters of UTF-8 text, not '" +
           std::string(65, 'x') + "'"},
      // A word meant, in another case or in fullwidth letters.
      {{"--openers=Wide", "a"},
       "openers takes the word wide in lower-case ASCII letters, not 'Wide'"},
      {{"--openers=DOCUMENT\xE2\x80\x95", "a"},
       "openers takes the word document in lower-case ASCII letters, not 'DOCUMENT\xE2\x80\x95'"},
      {{"--openers= \xEF\xBD\x97\xEF\xBD\x89\xEF\xBD\x84\xEF\xBD\x85", "a"},
       "openers takes the word wide in lower-case ASCII letters, not ' \xEF\xBD\x97\xEF\xBD\x89"
       "\xEF\xBD\x84\xEF\xBD\x85'"},
      {{"a", "--line-ends"}, "option '--line-ends' needs a value (known: crlf, lf)"},
      {{"a", "--settings"}, "option '--settings' needs the name of a settings file"},
      {{"--blank", "a"}, "unknown option '--blank'"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    Error err;
    // ParseCommandLine stops at the first refused setting, so each case holds one bad option
    // before a file.
    EXPECT_FALSE(ParseCommandLine(c.arguments, &line, &err)) << c.err;
    EXPECT_EQ(Describe(err), c.err);
  }
}

TEST(CommandLine, SlashQuestionMarkIsHelpOnWindowsOnly) {
#ifdef _WIN32
  const Action expected = Action::kHelp;
#else
  // Elsewhere "/?" is a relative name with nothing special about it, read as a file to format.
  const Action expected = Action::kFormat;  // a file in the root
#endif
  CommandLine line;
  Error err;
  ASSERT_TRUE(ParseCommandLine({"/?"}, &line, &err));
  EXPECT_EQ(line.action, expected);
  // After "--" IsHelpName is never consulted, so "/?" is a file on every platform.
  ASSERT_TRUE(ParseCommandLine({"--", "/?"}, &line, &err));
  EXPECT_EQ(line.action, Action::kFormat);
  EXPECT_EQ(line.files, Files{"/?"});
}

}  // namespace
