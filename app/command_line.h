#ifndef PARAINDENT_APP_COMMAND_LINE_H_
#define PARAINDENT_APP_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/settings.h"
#include "textio/encoding.h"
#include "textio/error.h"

/// The file name that stands for standard input, read and formatted to
/// standard output.
inline constexpr char StandardStreamName[] = "-";

/// What one command line asks for, once every option has been read.
struct CommandLine {
  enum class Action {
    kFormat,
    kHelp,
    kVersion,
    kShowSettings,  // print the settings each file would be formatted with
  };
  Action action = Action::kFormat;
  /// The encoding of every input, when named; detected from each otherwise.
  std::optional<NamedEncoding> encoding;
  /// Warnings are left out (-q); errors never are.
  bool quiet = false;
  /// Each copy's manuscript figures are printed (--count).
  bool count = false;
  /// How many files are formatted at once (-j); 0 when not given, for as
  /// many as the processors the run may use.
  unsigned jobs = 0;
  /// The settings given as options, each checked, in the order given; each
  /// wins over a settings file's.
  std::vector<std::pair<Setting, std::string>> settings;
  /// --settings FILE: the one settings file of every input.
  std::optional<std::string> settings_file;
  /// --no-settings: no settings file at all. Of it and --settings, the last wins.
  bool no_settings = false;
  /// The files, in the order given; StandardStreamName among them as it came.
  std::vector<std::string> files;
};

/// Reads the arguments after the program's name. Options may stand anywhere
/// before a "--"; after it every argument is a file. Help and version end the
/// reading where they stand, as does the first fault. False when the line
/// cannot be used: `err` says why, or has no fault when only the usage line
/// is to be shown (no file at all; --show-settings needs none).
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line, Error* err);

#endif  // PARAINDENT_APP_COMMAND_LINE_H_
