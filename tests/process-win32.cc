/*
 * Starts the program under test on Windows, with its standard output and error caught in temporary
 * files that delete themselves, its input from a pipe or NUL, and an environment made of this
 * process's variables plus the run's. StartProgram builds a quoted command line and a wide
 * environment block, starts the process in a group of its own, and writes all standard input
 * before it returns. WaitProgram then waits for the exit, reads the exit code and any peak memory,
 * and reads back both output files, with CR LF turned into LF. The StartedRun holds the handles
 * between the two calls; WaitProgram closes them and deletes it.
 */
#include "tests/process.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include "platform/wide-win32.h"

struct StartedRun {
  PROCESS_INFORMATION process{};
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE err = INVALID_HANDLE_VALUE;
  bool measure_memory = false;
};

namespace {

/// One argument as the C runtime's command-line parser will read it back.
std::string Quote(const std::string& argument) {
  // An argument with no space, tab or quote passes as it is; an empty one is still quoted, or it
  // would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char byte : argument) {
    if (byte == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote, where they are doubled and one more escapes it: a\"
    // becomes a\\\" between the outer quotes.
    quoted.append(byte == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    quoted += byte;
    backslashes = 0;
  }
  // Backslashes at the end are doubled so that the closing quote stays a quote.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

/// An anonymous file the child inherits for its output; deleted when closed.
HANDLE OutputCatcher() {
  char directory[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  // With 0 as its number, the call makes an empty file of a unique name, which CREATE_ALWAYS
  // reopens as inheritable; delete-on-close removes it once every handle to it, the child's too,
  // is closed.
  GetTempFileNameA(directory, "pit", 0, path);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

/// What the program printed, exactly.
std::string ReadAll(HANDLE file) {
  std::string text;
  // The child's writes moved the file pointer it shares with this handle, so reading starts over
  // from the start.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char chunk[4096];
  DWORD got;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(file);
  return text;
}

/// Its C runtime ends each printed line with CR LF, the Windows way; the
/// tests compare lines, so CR LF is read back as LF.
std::string Lines(const std::string& text) {
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A CR is dropped only when an LF follows it, so "a\r\nb\r" becomes "a\nb\r".
    if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) lines += text[at];
  }
  return lines;
}

/// The environment block of a run: this process's, with the run's
/// variables set (names compare without regard to case, as Windows has them).
std::wstring EnvironmentBlock(const RunOptions& options) {
  std::vector<std::wstring> entries;
  wchar_t* strings = GetEnvironmentStringsW();
  // The block is strings each ended by a NUL, the last one empty, so the walk stops at the double
  // NUL.
  for (const wchar_t* at = strings; *at != L'\0'; at += wcslen(at) + 1) entries.emplace_back(at);
  FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : ProgramEnvironment(options)) {
    const std::wstring wide_name = Wide(name);
    std::erase_if(entries, [&](const std::wstring& entry) {
      // Matches "NAME=" at the head of an entry regardless of case, so a run's PATH replaces the
      // block's Path.
      return entry.size() > wide_name.size() && entry[wide_name.size()] == L'=' &&
             CompareStringOrdinal(entry.data(), static_cast<int>(wide_name.size()),
                                  wide_name.data(), static_cast<int>(wide_name.size()),
                                  TRUE) == CSTR_EQUAL;
    });
    entries.push_back(wide_name + L"=" + Wide(value));
  }
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  // The extra NUL ends the block.
  return block + L'\0';
}

}  // namespace

std::string ProgramPath() {
  char self[MAX_PATH];
  DWORD size = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, size);
  return path.substr(0, path.find_last_of("\\/") + 1) + "paraindent.exe";
}

std::string AsShownInMessages(const std::string& text) {
  // With no console the code page reads 0, and the ANSI code page is taken instead.
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetACP();
  const std::wstring wide = Wide(text);
  // UTF-8 takes no such flag; elsewhere a character the page lacks becomes its default character
  // instead of a look-alike.
  const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size = WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

bool CanLimitFileSize() { return false; }

bool CanFillStandardOutput() { return false; }

StartedRun* StartProgram(const RunOptions& options) {
  auto* run = new StartedRun;
  run->out = OutputCatcher();
  run->err = OutputCatcher();
  run->measure_memory = options.measure_memory;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE input = INVALID_HANDLE_VALUE, feed = INVALID_HANDLE_VALUE;
  if (options.standard_input.empty()) {
    input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                        OPEN_EXISTING, 0, nullptr);
  } else {
    EXPECT_TRUE(CreatePipe(&input, &feed, &inherit, 0));
    // Only the read end goes to the child; if it inherited the write end too, its own copy would
    // keep the pipe open and it would never see the end of its input.
    SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);
  }
  HANDLE output = run->out, closed_pipe_reader = INVALID_HANDLE_VALUE;
  if (options.standard_output == StandardOutput::kClosedPipe) {
    // The reader is closed at once, so the child's first write to standard output finds a broken
    // pipe.
    EXPECT_TRUE(CreatePipe(&closed_pipe_reader, &output, &inherit, 0));
    CloseHandle(closed_pipe_reader);
  }
  std::string program = ProgramPath();
  std::string command_line = Quote(program);
  for (const auto& argument : options.arguments) command_line += " " + Quote(argument);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = run->err;
  // A process group of its own, so that a Ctrl-Break can be sent to it alone.
  // The program takes its command line as UTF-16: names arrive as typed.
  std::wstring wide_command_line = Wide(command_line);
  std::wstring environment = EnvironmentBlock(options);
  BOOL started =
      CreateProcessW(Wide(program).c_str(), wide_command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                     Wide(options.directory).c_str(), &startup, &run->process);
  EXPECT_TRUE(started) << "cannot start " << program << ": error " << GetLastError();
  // The parent's copies of the child's ends are closed; for the output pipe this leaves the child
  // with the only writing end.
  CloseHandle(input);
  if (output != run->out) CloseHandle(output);
  if (feed != INVALID_HANDLE_VALUE) {
    // The program may end before it has read everything; that is its business.
    const char* at = options.standard_input.data();
    std::size_t left = options.standard_input.size();
    DWORD done = 0;
    // Writing stops when WriteFile fails or writes nothing, as when the program has closed its
    // input early.
    while (left > 0 && WriteFile(feed, at, static_cast<DWORD>(left), &done, nullptr) && done > 0) {
      at += done;
      left -= done;
    }
    CloseHandle(feed);
  }
  return run;
}

std::string WritingIn(StartedRun*, const std::string&) { return {}; }

bool InterruptProgram(StartedRun* run) {
  // With CREATE_NEW_PROCESS_GROUP the process id is also the group id; Ctrl-C is disabled in a new
  // group, so Ctrl-Break stands for it.
  return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run->process.dwProcessId) != 0;
}

bool SignalProgram(StartedRun*, int) { return false; }

bool KillProgram(StartedRun* run) { return TerminateProcess(run->process.hProcess, 1) != 0; }

RunResult WaitProgram(StartedRun* run) {
  RunResult result;
  WaitForSingleObject(run->process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(run->process.hProcess, &code);
  // A process ended by a console control event exits with STATUS_CONTROL_C_EXIT.
  if (code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
    result.signal = 2;  // as by SIGINT
  } else {
    result.exit_status = static_cast<int>(code);
  }
  PROCESS_MEMORY_COUNTERS counters{};
  // The peak working set is in bytes, so 5 MiB reads as 5120 KiB; a zero or failed reading leaves
  // -1.
  if (run->measure_memory &&
      GetProcessMemoryInfo(run->process.hProcess, &counters, sizeof counters) &&
      counters.PeakWorkingSetSize > 0) {
    result.peak_memory_kib = static_cast<std::int64_t>(counters.PeakWorkingSetSize / 1024);
  }
  CloseHandle(run->process.hProcess);
  CloseHandle(run->process.hThread);
  // The raw bytes are kept in out_bytes before line ends are folded; ReadAll closes each file,
  // which deletes it.
  result.out_bytes = ReadAll(run->out);
  result.out = Lines(result.out_bytes);
  result.err = Lines(ReadAll(run->err));
  delete run;
  return result;
}

RunResult RunProgram(const RunOptions& options) { return WaitProgram(StartProgram(options)); }
