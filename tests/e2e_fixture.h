#ifndef PARAINDENT_TESTS_E2E_FIXTURE_H_
#define PARAINDENT_TESTS_E2E_FIXTURE_H_

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/process.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

inline const std::string kIndent = "\x81\x40";
inline constexpr char kUsage[] =
    "usage: paraindent [-e encoding] [--] file ...  (paraindent --help tells more)\n";

/// Each test runs the program in a fresh directory of its own.
class Paraindent : public ::testing::Test {
 protected:
  RunOptions Options(const std::vector<std::string>& arguments) {
    RunOptions options;
    options.directory = dir_.path().string();
    options.arguments = arguments;
    return options;
  }
  RunResult Run(const std::vector<std::string>& arguments) { return RunProgram(Options(arguments)); }
  void Put(const std::string& name, const std::string& bytes) { WriteBytesToFile(dir_ / name, bytes); }
  std::string Get(const std::string& name) { return ReadBytesFromFile(dir_ / name); }
  bool Exists(const std::string& name) { return fs::exists(fs::symlink_status(dir_.path() / name)); }
  std::string Tree() { return ListTree(dir_.path()); }

  /// Formats `input` as a.txt; expects a clean success and gives the output.
  std::string Format(const std::string& input) {
    Put("a.txt", input);
    RunResult run = Run({"a.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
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

  ScratchDir dir_;
};

#endif  // PARAINDENT_TESTS_E2E_FIXTURE_H_
