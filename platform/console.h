#ifndef PARAINDENT_PLATFORM_CONSOLE_H_
#define PARAINDENT_PLATFORM_CONSOLE_H_

#include <optional>
#include <string>
#include <vector>

#include "textio/error.h"

// What the person at the console typed and reads. On Windows every string
// inside the program is UTF-8: the command line is taken as the UTF-16 the
// system holds, and text is shown as the console expects. On POSIX both pass
// through as the bytes they are.

/// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// Writes `text` to standard error.
void WriteError(const std::string& text);

/// Writes `text` to standard output; false, with `err`, when it cannot.
bool WriteOutput(const std::string& text, Error* err);

/// Whether standard error is a terminal (a console on Windows), where a
/// line may be drawn over in place.
bool ErrorIsTerminal();

/// True where files are dropped onto the program and wildcards are left to
/// it (Windows): the help says so.
bool TakesDroppedFiles();

/// Whether the user's own interface language is Japanese, where the system
/// says (Windows); empty where the locale's variables say it (POSIX).
std::optional<bool> InterfaceIsJapanese();

/// True when this process has its console window to itself: on Windows,
/// started by a double-click or by files dropped onto it, so that the window
/// closes as the program ends.
bool HasOwnConsoleWindow();

/// In such a window, once anything was written, shows `prompt` and waits for
/// Enter before the program ends, so that the text can be read.
void HoldOwnConsoleWindow(const std::string& prompt);

/// The decision behind the two: the window is the program's own when it is
/// the only process attached to the console and reads from it, and holding
/// it is worth it only when there is something to read.
bool ShouldHoldWindow(unsigned console_processes, bool input_is_console, bool printed);

#endif  // PARAINDENT_PLATFORM_CONSOLE_H_
