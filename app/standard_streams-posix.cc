#include "app/standard_streams.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

FileHandle StandardInput() { return STDIN_FILENO; }

FileHandle StandardOutput() { return STDOUT_FILENO; }

// The file services report an error as the system's text for it.
bool IsBrokenPipe(const std::string& reason) { return reason == std::strerror(EPIPE); }
