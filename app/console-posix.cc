/*
 * Gives the POSIX build its console: the arguments without the program's name, text written
 * through stdio, and no console window of its own to hold open.
 */
#include "app/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void WriteError(const std::string& text) { std::fputs(text.c_str(), stderr); }

bool WriteOutput(const std::string& text, std::string* err) {
  std::fputs(text.c_str(), stdout);
  // Flushing here means an output error, such as a full disk or a closed pipe, is reported for
  // this text and not later.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  *err = std::strerror(errno);
  return false;
}

// A terminal's window is the shell's, never the program's.
bool HasOwnConsoleWindow() { return false; }

void HoldOwnConsoleWindow() {}
