#include "app/standard_streams.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

FileHandle StandardInput() { return STDIN_FILENO; }

FileHandle StandardOutput() { return STDOUT_FILENO; }

bool WriteStandardOutputText(const std::string& text, std::string* err) {
  return WriteFileBytes(StandardOutput(), text.data(), text.size(), err);
}

// The file services report an error as the system's text for it.
bool IsBrokenPipe(const std::string& reason) { return reason == std::strerror(EPIPE); }
