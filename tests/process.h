#ifndef PARAINDENT_TESTS_PROCESS_H_
#define PARAINDENT_TESTS_PROCESS_H_

#include <cstdint>
#include <string>
#include <vector>

/// How to start the program under test.
struct RunOptions {
  std::string directory;               // the working directory
  std::vector<std::string> arguments;  // after the program's name
  std::int64_t file_size_limit = -1;   // bytes any one file may grow to; -1: no limit
};

/// What a run of the program showed.
struct RunResult {
  int exit_status = -1;  // -1 when the run ended by a signal
  int signal = 0;        // the signal that ended it, or 0
  std::string out;       // what it printed on standard output
  std::string err;       // and on standard error
};

/// The program under test: the paraindent built beside the test program.
std::string ProgramPath();

/// Runs the program to its end.
RunResult RunProgram(const RunOptions& options);

/// A run started and not yet waited for.
struct StartedRun;
StartedRun* StartProgram(const RunOptions& options);
/// Ends the run as an interrupt (Ctrl-C) would.
void InterruptProgram(StartedRun* run);
RunResult WaitProgram(StartedRun* run);

#endif  // PARAINDENT_TESTS_PROCESS_H_
