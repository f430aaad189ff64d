#ifndef PARAINDENT_APP_COMMAND_LINE_H_
#define PARAINDENT_APP_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "textio/encoding.h"

/// The file name that stands for standard input, read and formatted to
/// standard output.
inline constexpr char kStandardStreamName[] = "-";

/// What one command line asks for, once every option has been read.
struct CommandLine {
  enum class Action { kFormat, kHelp, kVersion };
  Action action = Action::kFormat;
  /// The encoding of every input, when named; detected from each otherwise.
  std::optional<Encoding> encoding;
  /// The files, in the order given; kStandardStreamName among them as it came.
  std::vector<std::string> files;
};

/// Reads the arguments after the program's name. Options may stand anywhere
/// before a "--"; after it every argument is a file. Help and version end the
/// reading where they stand, as does the first fault. False when the line
/// cannot be used: `err` says why, or is empty when only the usage line is
/// to be shown (no file at all).
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* err);

/// The one line shown on standard error when the command line cannot be used.
std::string UsageLine();

/// The text of --help.
std::string HelpText();

/// `text` as it may go to a terminal: control bytes (below 0x20, and 0x7F)
/// written as \n, \t, \r or \xHH, so that a name can neither break a message
/// into two lines nor drive the terminal. Bytes from 0x80 up stay, being part
/// of names in the user's own encoding.
std::string EscapeControlBytes(const std::string& text);

#endif  // PARAINDENT_APP_COMMAND_LINE_H_
