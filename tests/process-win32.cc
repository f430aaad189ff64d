#include "tests/process.h"

#include <cstdio>
#include <string>

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include "textio/wide-win32.h"

struct StartedRun {
  PROCESS_INFORMATION process{};
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE err = INVALID_HANDLE_VALUE;
  bool measure_memory = false;
};

namespace {

/// One argument as the C runtime's command-line parser will read it back.
std::string Quote(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char byte : argument) {
    if (byte == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(byte == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    quoted += byte;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

/// An anonymous file the child inherits for its output; deleted when closed.
HANDLE OutputCatcher() {
  char directory[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  GetTempFileNameA(directory, "pit", 0, path);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

/// What the program printed. Its C runtime ends each printed line with CR LF,
/// the Windows way; the tests compare lines, so CR LF is read back as LF.
std::string ReadAll(HANDLE file) {
  std::string text;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char chunk[4096];
  DWORD got;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(file);
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) lines += text[at];
  }
  return lines;
}

}  // namespace

std::string ProgramPath() {
  char self[MAX_PATH];
  DWORD size = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, size);
  return path.substr(0, path.find_last_of("\\/") + 1) + "paraindent.exe";
}

bool CanLimitFileSize() { return false; }

StartedRun* StartProgram(const RunOptions& options) {
  auto* run = new StartedRun;
  run->out = OutputCatcher();
  run->err = OutputCatcher();
  run->measure_memory = options.measure_memory;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE null_input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
  std::string program = ProgramPath();
  std::string command_line = Quote(program);
  for (const auto& argument : options.arguments) command_line += " " + Quote(argument);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input;
  startup.hStdOutput = run->out;
  startup.hStdError = run->err;
  // A process group of its own, so that a Ctrl-Break can be sent to it alone.
  // The program takes its command line as UTF-16: names arrive as typed.
  std::wstring wide_command_line = Wide(command_line);
  BOOL started = CreateProcessW(Wide(program).c_str(), wide_command_line.data(), nullptr, nullptr,
                                TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                                Wide(options.directory).c_str(), &startup, &run->process);
  EXPECT_TRUE(started) << "cannot start " << program << ": error " << GetLastError();
  CloseHandle(null_input);
  return run;
}

bool InterruptProgram(StartedRun* run) {
  return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run->process.dwProcessId) != 0;
}

RunResult WaitProgram(StartedRun* run) {
  RunResult result;
  WaitForSingleObject(run->process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(run->process.hProcess, &code);
  if (code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
    result.signal = 2;  // as by SIGINT
  } else {
    result.exit_status = static_cast<int>(code);
  }
  PROCESS_MEMORY_COUNTERS counters{};
  if (run->measure_memory &&
      GetProcessMemoryInfo(run->process.hProcess, &counters, sizeof counters) &&
      counters.PeakWorkingSetSize > 0) {
    result.peak_memory_kib = static_cast<std::int64_t>(counters.PeakWorkingSetSize / 1024);
  }
  CloseHandle(run->process.hProcess);
  CloseHandle(run->process.hThread);
  result.out = ReadAll(run->out);
  result.err = ReadAll(run->err);
  delete run;
  return result;
}

RunResult RunProgram(const RunOptions& options) { return WaitProgram(StartProgram(options)); }
