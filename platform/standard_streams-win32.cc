#include "platform/standard_streams.h"

#include <windows.h>

// Handles, not the C runtime's streams: ReadFile and WriteFile never
// translate line ends, so these are binary whatever the runtime's mode.
FileHandle StandardInput() { return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE)); }

FileHandle StandardOutput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
}
