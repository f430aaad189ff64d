// What the program does when the disk, the file system or the user works
// against it: nothing half-written, no temporary file left, the input and an
// earlier output untouched.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"
#include "tests/manuscript.h"
#include "tests/reference_format.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
constexpr bool Sanitized = __has_feature(address_sanitizer);
#else
constexpr bool Sanitized = false;
#endif

TEST_F(Paraindent, DiskFullKeepsTheEarlierOutput) {
  if (!CanLimitFileSize())
    GTEST_SKIP() << "no file-size limit to fill the disk with on this platform";
  std::string input;
  AppendManuscript(1 << 20, 3, &input);
  Put("a.txt", input);
  fs::create_directory(dir_.path() / "OutData");
  Put("OutData/a.txt", "earlier output\r\n");

  RunOptions options = Options({"a.txt"});
  options.file_size_limit = 64 * 1024;  // far less than the output
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("paraindent: OutData/a.txt: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(Get("OutData/a.txt"), "earlier output\r\n");
  EXPECT_EQ(Get("a.txt"), input);
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

TEST_F(Paraindent, ManyRunsAtOnce) {
  constexpr int FileCount = 60;
  std::vector<std::string> inputs(FileCount);
  for (int i = 0; i < FileCount; ++i) {
    AppendManuscript(20000 + i * 997, i + 1, &inputs[i]);
    Put("f" + std::to_string(i) + ".txt", inputs[i]);
  }
  std::vector<StartedRun*> runs;
  for (int i = 0; i < FileCount; ++i)
    runs.push_back(StartProgram(Options({"f" + std::to_string(i) + ".txt"})));
  // A dozen runs on one same name: each moves a complete file into place.
  for (int i = 0; i < 12; ++i) runs.push_back(StartProgram(Options({"f0.txt"})));
  for (StartedRun* started : runs) {
    RunResult run = WaitProgram(started);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  for (int i = 0; i < FileCount; ++i) {
    EXPECT_EQ(Get("OutData/f" + std::to_string(i) + ".txt"), ReferenceFormat(inputs[i])) << i;
  }
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

TEST_F(Paraindent, ALineOf64MiBInLittleMemory) {
  {
    std::string text;
    AppendManuscript(64 << 20, 9, &text);
    // One line, opening with no mark: the manuscript's lines joined.
    std::string input = "x";
    input.reserve(text.size() + 3);
    for (char byte : text) {
      if (byte != '\r' && byte != '\n') input += byte;
    }
    input += "\r\n";
    Put("a.txt", input);
  }
  RunOptions options = Options({"a.txt"});
  // The sanitizer's own memory makes the peak meaningless, and its leak
  // checker cannot run under the tracing that measures it.
  options.measure_memory = !Sanitized;
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::string output = Get("OutData/a.txt");
  std::string original = Get("a.txt");
  EXPECT_EQ(output.size(), original.size() + 2);
  EXPECT_TRUE(output.compare(0, 2, IndentBytes) == 0);
  EXPECT_TRUE(output.compare(2, std::string::npos, original) == 0) << "the line changed";
  if (Sanitized) GTEST_SKIP() << "the peak memory is not checked in a sanitizer build";
  // Measured above what the program holds doing nothing (printing its usage):
  // the runtime alone weighs differently from one platform to another (an
  // empty 32-bit program peaks near 13 MB under WoW64).
  RunOptions idle = Options({});
  idle.measure_memory = true;
  RunResult idle_run = RunProgram(idle);
  if (run.peak_memory_kib < 0 || idle_run.peak_memory_kib < 0) {
    GTEST_SKIP() << "the peak memory of a finished program is not known on this platform";
  }
  EXPECT_LE(run.peak_memory_kib - idle_run.peak_memory_kib, 8 * 1024)
      << "the program held the line in memory (peak " << run.peak_memory_kib << " KiB, idle "
      << idle_run.peak_memory_kib << " KiB)";
}

TEST_F(Paraindent, AnInterruptedRunLeavesNothingBehind) {
  std::string input;
  AppendManuscript(96 << 20, 5, &input);
  Put("a.txt", input);
  input.clear();
  fs::create_directory(dir_.path() / "OutData");
  Put("OutData/a.txt", "earlier output\r\n");
  // Interrupt the run once its temporary file is there. A run too quick to be
  // caught is tried again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool seen;
    StartedRun* started = StartUntilTempFile(Options({"a.txt"}), &seen);
    bool interrupted = seen && InterruptProgram(started);
    RunResult run = WaitProgram(started);
    if (!interrupted) GTEST_SKIP() << "cannot interrupt a started program on this platform";
    if (run.exit_status == 0) {
      Put("OutData/a.txt", "earlier output\r\n");
      continue;
    }
    EXPECT_NE(run.signal, 0) << "status " << run.exit_status << ": " << run.err;
    EXPECT_EQ(Get("OutData/a.txt"), "earlier output\r\n");
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    return;
  }
  FAIL() << "every run ended before it could be interrupted";
}

TEST_F(Paraindent, AReadOnlyEarlierOutputIsLeftAsItIs) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "OutData");
  Put("OutData/a.txt", "earlier output\r\n");
  // No write bit for anyone; on Windows, the read-only attribute.
  fs::permissions(dir_.path() / "OutData/a.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectFailure(
      Run({"a.txt"}), 1,
      "paraindent: OutData/a.txt: the earlier output is read-only; it is left as it is\n");
  EXPECT_EQ(Get("OutData/a.txt"), "earlier output\r\n");
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
  // Writable again, it is replaced as usual.
  fs::permissions(dir_.path() / "OutData/a.txt", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(Format("\x82\xA0x\n"), IndentBytes + "\x82\xA0x\r\n");
}

TEST_F(Paraindent, ParallelRunsShareOneNewOutData) {
  // Both runs of each pair make OutData, one for itself and one for a folder
  // below it: whichever comes second finds it made, and neither fails.
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "texts");
  Put("texts/a.txt", "y\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int pairs = 0;
  for (; pairs < 300 && std::chrono::steady_clock::now() < deadline; ++pairs) {
    fs::remove_all(dir_.path() / "OutData");
    StartedRun* first = StartProgram(Options({"a.txt"}));
    StartedRun* second = StartProgram(Options({"texts/a.txt"}));
    RunResult written = WaitProgram(first);
    RunResult below = WaitProgram(second);
    ASSERT_EQ(written.exit_status, 0) << "pair " << pairs << ": " << written.err;
    ASSERT_EQ(below.exit_status, 0) << "pair " << pairs << ": " << below.err;
    ASSERT_EQ(Get("OutData/a.txt"), IndentBytes + "x\r\n");
    ASSERT_EQ(Get("OutData/texts/a.txt"), IndentBytes + "y\r\n");
  }
}

}  // namespace
