#ifndef PARAINDENT_TESTS_PROCESS_H_
#define PARAINDENT_TESTS_PROCESS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// Where the program's standard output goes.
enum class StandardOutput {
  kCaught,      // into RunResult::out
  kClosedPipe,  // a pipe whose reader has already closed it
  kFull,        // a device that is always full (where CanFillStandardOutput)
};

/// How to start the program under test.
struct RunOptions {
  std::string directory;               // the working directory
  std::vector<std::string> arguments;  // after the program's name
  std::string standard_input;          // fed through a pipe; none when empty
  StandardOutput standard_output = StandardOutput::kCaught;
  std::int64_t file_size_limit = -1;  // bytes any one file may grow to; -1: no limit
  bool measure_memory = false;        // find the run's peak memory, where the platform can
  // POSIX only, as a caller can leave them to the program:
  std::vector<int> ignored_signals;    // set to SIG_IGN before the start
  std::vector<int> blocked_signals;    // blocked before the start
  bool stderr_to_closed_pipe = false;  // standard error a pipe nobody reads
  std::vector<std::string> wrapper;  // a command that runs the program, e.g. strace and its options
  std::string program;               // the program to run, when not ProgramPath()
  int user = -1, group = -1;         // run as this user and group, with no others (by root)
  // The locale the program runs in (LANG and LC_ALL): "C" for messages in
  // English, whatever the machine's, "ja_JP.UTF-8" for Japanese.
  std::string language = "C";
  /// Variables set in the program's environment. LANG and LC_ALL are
  /// `language`; HOME, XDG_CONFIG_HOME and APPDATA are always set, to an empty
  /// folder of the tests' own, unless named here, so that no settings file of
  /// the machine changes a result.
  std::vector<std::pair<std::string, std::string>> environment;
};

/// The variables a run sets: `options.environment`, after the defaults above.
std::vector<std::pair<std::string, std::string>> ProgramEnvironment(const RunOptions& options);

/// What a run of the program showed.
struct RunResult {
  int exit_status = -1;   // -1 when the run ended by a signal
  int signal = 0;         // the signal that ended it, or 0
  std::string out;        // what it printed on standard output, as lines
  std::string out_bytes;  // the same exactly as written (where lines end in CR LF, they differ)
  std::string err;        // and on standard error
  std::int64_t peak_memory_kib = -1;  // with measure_memory: the most it held at once, or -1
};

/// The program under test: the paraindent built beside the test program.
std::string ProgramPath();

/// `text` as the program shows it in a message: on Windows, where names are
/// Unicode, in the console's output code page; elsewhere as it is.
std::string AsShownInMessages(const std::string& text);

/// Whether RunOptions::file_size_limit works on this platform.
bool CanLimitFileSize();

/// Whether StandardOutput::kFull works on this platform.
bool CanFillStandardOutput();

/// Runs the program to its end.
RunResult RunProgram(const RunOptions& options);

/// A run started and not yet waited for.
struct StartedRun;
StartedRun* StartProgram(const RunOptions& options);
/// Ends the run as an interrupt (Ctrl-C) would. False where this platform
/// cannot deliver one to a program the tests started.
bool InterruptProgram(StartedRun* run);
RunResult WaitProgram(StartedRun* run);
/// A file the run holds open for writing in `folder` (an absolute name),
/// such as a temporary copy with no name, as a name through which it can be
/// looked at; empty when there is none, or where this platform cannot tell
/// (its temporary files have names there).
std::string WritingIn(StartedRun* run, const std::string& folder);
/// Sends the signal to the run. False where this platform has none.
bool SignalProgram(StartedRun* run, int signal);
/// Ends the run outright, with nothing it can do about it: SIGKILL on
/// POSIX, TerminateProcess on Windows.
bool KillProgram(StartedRun* run);

#endif  // PARAINDENT_TESTS_PROCESS_H_
