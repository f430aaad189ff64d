#include "app/standard_streams.h"

#include <windows.h>

#include "textio/wide-win32.h"

// Handles, not the C runtime's streams: ReadFile and WriteFile never
// translate line ends, so these are binary whatever the runtime's mode.
FileHandle StandardInput() { return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE)); }

FileHandle StandardOutput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
}

// A pipe whose reader has closed it refuses writes as "being closed"
// (ERROR_NO_DATA), or as broken once it is gone.
bool IsBrokenPipe(const std::string& reason) {
  return !reason.empty() &&
         (reason == SystemMessage(ERROR_NO_DATA) || reason == SystemMessage(ERROR_BROKEN_PIPE));
}
