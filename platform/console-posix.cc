#include "platform/console.h"

#include <cstdio>

#include <unistd.h>

#include "platform/file_system.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void WriteError(const std::string& text) { std::fputs(text.c_str(), stderr); }

// Straight to the descriptor, as the formatted text of "-" goes: a failure
// is then the file services' own message.
bool WriteOutput(const std::string& text, Error* err) {
  return WriteFileBytes(STDOUT_FILENO, text.data(), text.size(), err);
}

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool TakesDroppedFiles() { return false; }

// LC_ALL, LC_MESSAGES and LANG tell.
std::optional<bool> InterfaceIsJapanese() { return std::nullopt; }

// A terminal's window is the shell's, never the program's.
bool HasOwnConsoleWindow() { return false; }

void HoldOwnConsoleWindow(const std::string&) {}
