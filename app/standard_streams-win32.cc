#include "app/standard_streams.h"

#include <windows.h>

namespace {

/// The system's text for `code` as the file services give it: without the
/// full stop and line end that end it.
std::string SystemText(DWORD code) {
  char text[512];
  DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              code, 0, text, sizeof text, nullptr);
  while (size > 0 && (text[size - 1] == '\r' || text[size - 1] == '\n' ||
                      text[size - 1] == ' ' || text[size - 1] == '.')) {
    --size;
  }
  return std::string(text, size);
}

}  // namespace

// Handles, not the C runtime's streams: ReadFile and WriteFile never
// translate line ends, so these are binary whatever the runtime's mode.
FileHandle StandardInput() { return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE)); }

FileHandle StandardOutput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool WriteStandardOutputText(const std::string& text, std::string* err) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return WriteFileBytes(StandardOutput(), lines.data(), lines.size(), err);
}

// A pipe whose reader has closed it refuses writes as "being closed"
// (ERROR_NO_DATA), or as broken once it is gone.
bool IsBrokenPipe(const std::string& reason) {
  return !reason.empty() &&
         (reason == SystemText(ERROR_NO_DATA) || reason == SystemText(ERROR_BROKEN_PIPE));
}
