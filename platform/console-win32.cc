#include "platform/console.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/file_system.h"
#include "platform/wide-win32.h"

namespace {

// Whether anything was shown, which is what makes a window worth holding.
bool printed = false;

// Console writes go in pieces: older consoles refuse one of 64 KiB and more.
constexpr std::size_t ConsoleWriteChars = 8192;

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

unsigned ConsoleProcesses() {
  DWORD ids[2];
  // Too small a list still gives the count; no console gives 0.
  return GetConsoleProcessList(ids, 2);
}

Error LastError() { return SystemError(static_cast<int>(GetLastError())); }

bool Write(DWORD which, const std::string& text, Error* err) {
  if (text.empty()) return true;
  printed = true;
  std::string lines;
  for (char byte : text) {
    if (byte == '\n') lines += '\r';
    lines += byte;
  }
  const std::wstring wide = Wide(lines);
  HANDLE handle = GetStdHandle(which);
  if (IsConsole(handle)) {
    // The console shows every character, whatever its code page.
    for (std::size_t at = 0; at < wide.size();) {
      DWORD done = 0;
      const DWORD chunk = static_cast<DWORD>(
          wide.size() - at < ConsoleWriteChars ? wide.size() - at : ConsoleWriteChars);
      if (!WriteConsoleW(handle, wide.data() + at, chunk, &done, nullptr) || done == 0) {
        *err = LastError();
        return false;
      }
      at += done;
    }
    return true;
  }
  // A file or a pipe gets what other console programs write there: text in
  // the console's output code page, or the ANSI one when there is no console.
  // A character the page cannot hold shows as '?', never as a look-alike
  // that would name another file.
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetACP();
  DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int size = WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(wide.size()), nullptr,
                                 0, nullptr, nullptr);
  if (size == 0 && flags != 0) {
    // A few code pages (UTF-7, the ISO-2022 ones) take no flags at all.
    flags = 0;
    size = WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                               nullptr, nullptr);
  }
  std::string bytes(size > 0 ? size : 0, '\0');
  WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(), size,
                      nullptr, nullptr);
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD done = 0;
    if (!WriteFile(handle, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &done,
                   nullptr)) {
      *err = LastError();
      return false;
    }
    at += done;
  }
  return true;
}

}  // namespace

// The command line as the system holds it, in UTF-16: the C runtime's own
// arguments are in the ANSI code page, where a character the page lacks
// becomes a look-alike ("café" arrives as "cafe") or a '?'.
std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    arguments.push_back(Narrow(wide[i]));
  }
  LocalFree(wide);
  return arguments;
}

void WriteError(const std::string& text) {
  Error ignored;
  Write(STD_ERROR_HANDLE, text, &ignored);
}

bool WriteOutput(const std::string& text, Error* err) {
  return Write(STD_OUTPUT_HANDLE, text, err);
}

bool ErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

bool TakesDroppedFiles() { return true; }

std::optional<bool> InterfaceIsJapanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

bool HasOwnConsoleWindow() {
  return ShouldHoldWindow(ConsoleProcesses(), IsConsole(GetStdHandle(STD_INPUT_HANDLE)), true);
}

void HoldOwnConsoleWindow(const std::string& prompt) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!ShouldHoldWindow(ConsoleProcesses(), IsConsole(input), printed)) return;
  WriteError("\n" + prompt + "\n");
  // The console hands over what was typed when Enter is pressed.
  wchar_t typed[64];
  DWORD got = 0;
  while (ReadConsoleW(input, typed, 64, &got, nullptr) && got > 0) {
    for (DWORD i = 0; i < got; ++i) {
      if (typed[i] == L'\r' || typed[i] == L'\n') return;
    }
  }
}
