#ifndef PARAINDENT_TESTS_E2E_FIXTURE_H_
#define PARAINDENT_TESTS_E2E_FIXTURE_H_

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/process.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

inline const std::string IndentBytes = "\x81\x40";
inline constexpr char UsageLineText[] =
    "usage: paraindent [-q] [-j N] [-e encoding] [--setting=value ...] [--] file ...  (paraindent --help tells more)\n";

/// Each test runs the program in a fresh directory of its own.
class Paraindent : public ::testing::Test {
 protected:
  Paraindent() {
    // The program looks for paraindent.toml in every folder up to the root:
    // one above the tests' folders would change every result.
    for (fs::path folder = dir_.path().parent_path();; folder = folder.parent_path()) {
      if (fs::exists(folder / "paraindent.toml"))
        ADD_FAILURE() << (folder / "paraindent.toml").string()
                      << " would apply to every run: move it for the tests";
      if (folder == folder.parent_path()) break;
    }
  }

  RunOptions Options(const std::vector<std::string>& arguments) {
    RunOptions options;
    options.directory = dir_.path().string();
    options.arguments = arguments;
    return options;
  }
  RunResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(Options(arguments));
  }
  void Put(const std::string& name, const std::string& bytes) {
    WriteBytesToFile(dir_ / name, bytes);
  }
  std::string Get(const std::string& name) { return ReadBytesFromFile(dir_ / name); }
  bool Exists(const std::string& name) {
    return fs::exists(fs::symlink_status(dir_.path() / name));
  }
  std::string Tree() { return ListTree(dir_.path()); }

  /// Formats `input` as a.txt; expects a success with the warnings `err`
  /// (none, unless told) and gives the output.
  std::string Format(const std::string& input, const std::string& err = "") {
    Put("a.txt", input);
    RunResult run = Run({"a.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(Get("a.txt"), input) << "the input was changed";
    return Get("OutData/a.txt");
  }

  /// Expects a failed run and its message.
  void ExpectFailure(const RunResult& run, int status, const std::string& message) {
    EXPECT_EQ(run.exit_status, status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, message);
  }

  /// The same where the reason is the system's own text, which differs
  /// between systems: one line that starts with `prefix` and says something.
  void ExpectFailureStartingWith(const RunResult& run, int status, const std::string& prefix) {
    EXPECT_EQ(run.exit_status, status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    EXPECT_GT(run.err.size(), prefix.size() + 1) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }

  /// Names of the run's temporary files left in `folder` of the test's directory.
  std::vector<std::string> TempFiles(const std::string& folder = "OutData") {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir_.path() / folder, error)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(".paraindent-", 0) == 0) found.push_back(name);
    }
    return found;
  }

  /// Starts the run and returns once its temporary file is in OutData (or,
  /// one with no name, open there), so that what is done to it next falls
  /// mid-run; `seen` is false when the run ended first.
  StartedRun* StartUntilTempFile(const RunOptions& options, bool* seen) {
    StartedRun* started = StartProgram(options);
    *seen = false;
    const std::string out_data = fs::weakly_canonical(dir_.path() / "OutData").string();
    for (int poll = 0; poll < 200000 && !*seen; ++poll) {
      *seen = !TempFiles().empty() || !WritingIn(started, out_data).empty();
      if (!*seen) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return started;
  }

  ScratchDir dir_;
};

#endif  // PARAINDENT_TESTS_E2E_FIXTURE_H_
