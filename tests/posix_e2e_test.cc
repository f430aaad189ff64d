// What only POSIX systems let a user or another program do to a run: links
// swapped under it, permission bits, signals ignored, blocked or sent, FIFOs,
// and standard error a closed pipe.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/e2e_fixture.h"
#include "tests/manuscript.h"
#include "tests/reference_format.h"

namespace {

constexpr char ItselfMessage[] =
    "paraindent: OutData/a.txt: this is the input file itself; it is left as it is\n";

TEST_F(Paraindent, ASwappedOutDataLinkNeverRedirectsTheOutput) {
  // OutData flips between a folder of its own and a link to the input's
  // folder as fast as another thread can flip it. Each run writes to one
  // or the other, or refuses; the input never changes and no temporary file
  // is left, wherever the link pointed when the run began or ended. In
  // memory where there is a file system there: each run flushes its output,
  // and a disk would allow only a few hundred runs in the time.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : dir_.path();
  ScratchDir here(base);
  WriteBytesToFile(here / "a.txt", "x\n");
  fs::create_directory(here.path() / "real");
  const std::string out_data = here / "OutData", spare = here / "swap";
  ASSERT_EQ(symlink("real", out_data.c_str()), 0);
  struct Swapper {
    std::atomic<bool> stop{false};
    std::thread thread;
    ~Swapper() {  // also when an assertion below ends the test early
      stop = true;
      thread.join();
    }
  } swapper;
  swapper.thread = std::thread([&] {
    for (bool to_input = true; !swapper.stop; to_input = !to_input) {
      unlink(spare.c_str());
      if (symlink(to_input ? "." : "real", spare.c_str()) != 0) break;
      rename(spare.c_str(), out_data.c_str());  // in one step: OutData is always there
    }
  });
  RunOptions options = Options({"a.txt"});
  options.directory = here.path().string();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0, written = 0, refused = 0;
  for (; runs < 3000 && std::chrono::steady_clock::now() < deadline; ++runs) {
    RunResult run = RunProgram(options);
    if (run.exit_status == 0) {
      ++written;
    } else {
      ++refused;
      ASSERT_EQ(run.err, ItselfMessage) << "run " << runs;
    }
    ASSERT_EQ(ReadBytesFromFile(here / "a.txt"), "x\n") << "the input was replaced in run " << runs;
  }
  for (const char* folder : {".", "real"}) {
    for (const auto& entry : fs::directory_iterator(here.path() / folder))
      EXPECT_NE(entry.path().filename().string().rfind(".paraindent-", 0), 0u) << entry.path();
  }
  EXPECT_EQ(ReadBytesFromFile(here / "real/a.txt"), IndentBytes + "x\r\n");
  // Both ways were taken, or the race was not run at all.
  EXPECT_GT(written, 0) << runs << " runs";
  EXPECT_GT(refused, 0) << runs << " runs";
  std::printf("%d runs: %d written, %d refused\n", runs, written, refused);
}

TEST_F(Paraindent, TheInputNamedThroughALinkIsNotReplaced) {
  // With OutData a link to ".", the output of l.txt is the link l.txt itself.
  Put("a.txt", "x\n");
  ASSERT_EQ(symlink(".", (dir_ / "OutData").c_str()), 0);
  ASSERT_EQ(symlink("a.txt", (dir_ / "l.txt").c_str()), 0);
  ExpectFailure(Run({"l.txt"}), 1,
                "paraindent: OutData/l.txt: this is the input file itself; it is left as it is\n");
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "l.txt"));
  EXPECT_EQ(Get("a.txt"), "x\n");
}

TEST_F(Paraindent, TheDataIsOnTheDiskBeforeTheMove) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  Put("a.txt", "x\n");
  RunOptions options = Options({"a.txt"});
  const std::string log = dir_ / "trace";
  options.wrapper = {
      "/usr/bin/strace", "-f", "-o", log, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"};
  RunResult run = RunProgram(options);
  if (run.exit_status != 0 && run.err.find("ptrace") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here: " << run.err;
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Get("OutData/a.txt"), IndentBytes + "x\r\n");
  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    for (const char* call : {"fdatasync(", "fsync(", "rename"}) {
      if (line.find(call) != std::string::npos) calls.push_back(call);
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"fdatasync(", "rename"}));
}

TEST_F(Paraindent, AFolderIsMadeDurableABatchAtATime) {
  // Every copy of a batch is on the disk before the first is moved into
  // place, and every move before the folders' entries are flushed, once a
  // folder. With 80 descriptors a batch holds 4 files, so that 11 files
  // make three batches.
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const std::vector<std::string> names = {
      "src/a.txt",   "src/b.txt",   "src/c.txt",   "src/p/d.txt", "src/p/e.txt", "src/p/f.txt",
      "src/p/g.txt", "src/q/h.txt", "src/q/i.txt", "src/q/j.txt", "src/q/k.txt"};
  fs::create_directories(dir_.path() / "src/p");
  fs::create_directories(dir_.path() / "src/q");
  for (const std::string& name : names) Put(name, "x\n");
  for (const char* jobs : {"1", "4"}) {
    fs::remove_all(dir_.path() / "OutData");
    RunOptions options = Options({"-j", jobs, "src"});
    const std::string log = dir_ / "trace";
    options.wrapper = {"bash", "-c",
                       "ulimit -n 80 && exec /usr/bin/strace -f -o " + log +
                           " -e trace=fsync,fdatasync,rename,renameat,renameat2 \"$0\" \"$@\""};
    RunResult run = RunProgram(options);
    if (run.exit_status != 0 && run.err.find("ptrace") != std::string::npos)
      GTEST_SKIP() << "strace cannot trace here: " << run.err;
    ASSERT_EQ(run.exit_status, 0) << run.err;
    for (const std::string& name : names) EXPECT_EQ(Get("OutData/" + name), IndentBytes + "x\r\n");
    // Each call where it ends (a flush) or begins (a move, a folder's
    // flush), in the order the trace saw them, whichever thread made it.
    std::ifstream in(log);
    std::string calls;
    for (std::string line; std::getline(in, line);) {
      const bool unfinished = line.find("<unfinished") != std::string::npos;
      const bool resumed = line.find("resumed>") != std::string::npos;
      if (line.find("fdatasync") != std::string::npos && !unfinished) {
        calls += 'S';
      } else if (line.find("rename") != std::string::npos && !resumed) {
        calls += 'M';
      } else if (line.find("fsync(") != std::string::npos && !resumed) {
        calls += 'F';
      }
    }
    // Batches of 4, 4 and 3 files: OutData/src, then src/p, then src/p and
    // src/q, then src/q, each flushed once in each batch that moved into it.
    EXPECT_EQ(calls,
              "SSSSMMMMFF"
              "SSSSMMMMFF"
              "SSSMMMF")
        << "-j " << jobs;
  }
}

TEST_F(Paraindent, AFolderRunKilledOutrightLeavesEachOutputEarlierOrWhole) {
  // A kill -9 at any point of a run over a folder: each output is the
  // earlier one or the whole new one; what a kill between naming a copy and
  // moving it leaves is removed by the next run.
  constexpr int Files = 200;
  fs::create_directories(dir_.path() / "src/p");
  fs::create_directories(dir_.path() / "OutData/src/p");
  std::vector<std::string> names;
  for (int i = 0; i < Files; ++i) {
    names.push_back((i % 2 ? "src/p/" : "src/") + std::to_string(i) + ".txt");
    std::string text;
    AppendManuscript(32 << 10, static_cast<unsigned>(i), &text);
    Put(names.back(), text);
  }
  const std::string earlier = "earlier output\r\n";
  for (const std::string& name : names) Put("OutData/" + name, earlier);
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({"-q", "src"}).exit_status, 0);
  const auto run_time = std::chrono::steady_clock::now() - began;
  std::vector<std::string> whole;
  for (const std::string& name : names) whole.push_back(Get("OutData/" + name));
  std::mt19937 random(7);
  int torn = 0, both = 0;
  for (int kill = 0; kill < 8; ++kill) {
    for (const std::string& name : names) Put("OutData/" + name, earlier);
    StartedRun* started = StartProgram(Options({"-q", "-j", kill % 2 ? "1" : "3", "src"}));
    std::this_thread::sleep_for(run_time * std::uniform_real_distribution<>(0, 1.1)(random));
    ASSERT_TRUE(SignalProgram(started, SIGKILL));
    WaitProgram(started);
    bool some_new = false, some_earlier = false;
    for (int i = 0; i < Files; ++i) {
      const std::string now = Get("OutData/" + names[i]);
      if (now != earlier && now != whole[i]) ++torn;
      some_new |= now == whole[i];
      some_earlier |= now == earlier;
    }
    both += some_new && some_earlier;
  }
  EXPECT_EQ(torn, 0) << "outputs neither the earlier one nor the whole new one";
  std::printf("8 kills: %d fell mid-run, with some outputs new and others not\n", both);
  ASSERT_EQ(Run({"-q", "src"}).exit_status, 0);
  EXPECT_TRUE(TempFiles("OutData/src").empty() && TempFiles("OutData/src/p").empty());
}

TEST_F(Paraindent, AnyNumberOfJobsSaysTheSameInTheSameOrder) {
  // Good files, refused ones (NUL bytes, a read-only earlier output) and
  // warned-of ones, mixed through two folders: every -j gives the same
  // copies, the same lines on both streams in the same order, and the same status.
  const auto make = [this] {
    fs::remove_all(dir_.path() / "OutData");
    fs::remove_all(dir_.path() / "src");
    fs::create_directories(dir_.path() / "src/p");
    fs::create_directories(dir_.path() / "OutData/src/p");
    for (int i = 0; i < 40; ++i) {
      const std::string name = (i % 3 ? "src/p/" : "src/") + std::to_string(i) + ".txt";
      std::string text;
      AppendManuscript(static_cast<std::size_t>(1000 + 3000 * (i % 7)), static_cast<unsigned>(i),
                       &text);
      if (i % 9 == 4) text += std::string("\0\0", 2);
      if (i % 6 == 1) text = "no Japanese to judge by\n";
      Put(name, text);
      if (i % 11 == 5) {
        Put("OutData/" + name, "read-only\r\n");
        chmod((dir_ / ("OutData/" + name)).c_str(), 0444);
      }
    }
  };
  struct Seen {
    RunResult run;
    std::string tree;
  };
  const auto run_with = [&](const char* jobs) {
    make();
    Seen seen{Run({"-j", jobs, "--count", "src"}), ""};
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path() / "OutData")) {
      if (entry.is_regular_file())
        seen.tree += entry.path().string() + "\n" + ReadBytesFromFile(entry.path()) + "\n";
    }
    return seen;
  };
  const Seen one = run_with("1");
  EXPECT_EQ(one.run.exit_status, 1);
  EXPECT_NE(one.run.err.find("NUL bytes"), std::string::npos) << one.run.err;
  EXPECT_NE(one.run.err.find("warning"), std::string::npos) << one.run.err;
  EXPECT_NE(one.run.err.find("read-only"), std::string::npos) << one.run.err;
  for (const char* jobs : {"2", "4", "7"}) {
    const Seen many = run_with(jobs);
    EXPECT_EQ(many.run.exit_status, one.run.exit_status) << "-j " << jobs;
    EXPECT_EQ(many.run.out, one.run.out) << "-j " << jobs;
    EXPECT_EQ(many.run.err, one.run.err) << "-j " << jobs;
    EXPECT_TRUE(many.tree == one.tree) << "-j " << jobs;
  }
}

TEST_F(Paraindent, AnEarlierOutputKeepsItsPermissionBits) {
  // As far as the input allows them, the owner's read and write aside; a
  // text is never made executable.
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "OutData");
  struct Case {
    mode_t input, earlier, copy;
  } cases[] = {
      {0644, 0600, 0600}, {0644, 0640, 0640}, {0644, 0604, 0604}, {0644, 0200, 0200},
      {0644, 0755, 0644}, {0600, 0644, 0600}, {0640, 0666, 0640}, {0444, 0600, 0600},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chmod((dir_ / "a.txt").c_str(), c.input), 0);
    Put("OutData/a.txt", "earlier\r\n");
    ASSERT_EQ(chmod((dir_ / "OutData/a.txt").c_str(), c.earlier), 0);
    RunResult run = Run({"a.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    struct stat st;
    ASSERT_EQ(stat((dir_ / "OutData/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.copy)
        << std::oct << "input " << c.input << ", earlier " << c.earlier;
    EXPECT_EQ(Get("OutData/a.txt"), IndentBytes + "x\r\n");
  }
}

TEST_F(Paraindent, TheCopyIsPrivateUntilItIsComplete) {
  // Another user who could reach the copy while it is written (through its
  // name, where it has one) must find a mode that lets nobody but the owner
  // in, even when the copy will be readable by all at the end. (CI runs as
  // root, whom no mode stops, so the mode itself is what is checked.)
  fs::create_directory(dir_.path() / "OutData");
  std::string text;
  AppendManuscript(16 << 20, 7, &text);
  Put("a.txt", text);
  ASSERT_EQ(chmod((dir_ / "a.txt").c_str(), 0644), 0);
  const mode_t mask_before = umask(022);
  StartedRun* started = StartProgram(Options({"a.txt"}));
  const std::string out_data = fs::weakly_canonical(dir_.path() / "OutData").string();
  struct stat st;
  int looked = -1;
  for (int poll = 0; poll < 200000 && looked != 0; ++poll) {
    const std::string copy = WritingIn(started, out_data);
    if (!copy.empty()) looked = stat(copy.c_str(), &st);
    const std::vector<std::string> named = TempFiles();
    if (looked != 0 && !named.empty())
      looked = stat((dir_.path() / "OutData" / named[0]).c_str(), &st);
    if (looked != 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  RunResult run = WaitProgram(started);
  umask(mask_before);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  ASSERT_EQ(looked, 0) << "the copy was never seen being written";
  EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << (st.st_mode & 0777);
  ASSERT_EQ(stat((dir_ / "OutData/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the complete copy takes the input's bits";
}

TEST_F(Paraindent, AFirstCopyTakesTheInputsPermissionBits) {
  // As cp gives them, under the umask, but never executable; the owner may
  // always read and write it, so that a read-only input does not make a copy
  // the next run refuses.
  struct Case {
    mode_t umask, input, copy;
  } cases[] = {
      {022, 0600, 0600}, {022, 0640, 0640}, {022, 0644, 0644}, {022, 0755, 0644},
      {022, 0444, 0644}, {022, 0666, 0644}, {077, 0644, 0600}, {002, 0664, 0664},
  };
  Put("a.txt", "x\n");
  for (const Case& c : cases) {
    fs::remove_all(dir_.path() / "OutData");
    ASSERT_EQ(chmod((dir_ / "a.txt").c_str(), c.input), 0);
    const mode_t mask_before = umask(c.umask);
    RunResult run = Run({"a.txt"});
    umask(mask_before);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    struct stat st;
    ASSERT_EQ(stat((dir_ / "OutData/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.copy)
        << std::oct << "umask " << c.umask << ", input " << c.input;
  }
}

TEST_F(Paraindent, LinksThatLeadNowhereSaySo) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "texts");
  Put("texts/a.txt", "x\n");
  struct Case {
    std::string link, target, input, message;
  } cases[] = {
      {"OutData", "missing", "a.txt",
       "paraindent: OutData: a link to something that does not exist\n"},
      {"OutData", "OutData", "a.txt", "paraindent: OutData: a link that leads round in a loop\n"},
      {"OutData/texts", "../missing", "texts/a.txt",
       "paraindent: OutData/texts: a link to something that does not exist\n"},
      {"gone.txt", "missing.txt", "gone.txt",
       "paraindent: gone.txt: a link to something that does not exist\n"},
      {"loop.txt", "loop.txt", "loop.txt",
       "paraindent: loop.txt: a link that leads round in a loop\n"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_.path() / "OutData");
    if (c.link != "OutData") fs::create_directory(dir_.path() / "OutData");
    ASSERT_EQ(symlink(c.target.c_str(), (dir_ / c.link).c_str()), 0);
    const std::string before = Tree();
    ExpectFailure(Run({c.input}), 1, c.message);
    EXPECT_EQ(Tree(), before) << c.link;
  }
  // In the user's language, where the system's words would be English.
  RunOptions options = Options({"loop.txt"});
  options.language = "ja_JP.UTF-8";
  ExpectFailure(RunProgram(options), 1,
                AsShownInMessages("paraindent: loop.txt: リンクが循環しています\n"));
}

TEST_F(Paraindent, AClosedStandardStreamIsToldInTheUsersLanguage) {
  Put("a.txt", "x\n");
  struct Case {
    const char* redirect;
    std::string argument, message;
  } cases[] = {
      {"<&-", "-", "paraindent: 標準入力: 開かれていないか、読み書きの向きが違います\n"},
      {">&-", "-", "paraindent: 標準出力: 開かれていないか、読み書きの向きが違います\n"},
  };
  for (const auto& c : cases) {
    RunOptions options = Options({c.argument});
    options.language = "ja_JP.UTF-8";
    options.standard_input = "x\n";
    options.wrapper = {"/bin/sh", "-c", std::string("exec \"$@\" ") + c.redirect, "sh"};
    ExpectFailure(RunProgram(options), 1, AsShownInMessages(c.message));
  }
}

TEST_F(Paraindent, AFifoIsRefusedWithoutReleasingItsWriter) {
  const std::string fifo = dir_ / "f.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t writer = fork();
  if (writer == 0) {
    // Blocks until some reader opens the FIFO.
    int fd = open(fifo.c_str(), O_WRONLY);
    _exit(fd >= 0 && write(fd, "x\n", 2) == 2 ? 0 : 1);
  }
  ASSERT_GT(writer, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into its open()
  ExpectFailure(Run({"f.txt"}), 1, "paraindent: f.txt: not a regular file\n");
  int status = 0;
  EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer was released";
  // Release it ourselves, and find its data still there. Not blocking: a
  // writer released earlier is gone, and would never write again.
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  struct pollfd ready = {fd, POLLIN, 0};
  char got[3] = {};
  EXPECT_EQ(poll(&ready, 1, 2000), 1);
  EXPECT_EQ(read(fd, got, 2), 2);
  EXPECT_STREQ(got, "x\n");
  close(fd);
  kill(writer, SIGKILL);  // should it still wait
  waitpid(writer, &status, 0);
}

TEST_F(Paraindent, AClosedPipeAsStandardErrorEndsWithTheStatus) {
  RunOptions options = Options({"missing.txt"});
  options.stderr_to_closed_pipe = true;
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 1);
}

// Signals sent once the temporary file exists, with the caller's own
// dispositions: each either ends the run with nothing left behind, or, as
// the caller wanted, leaves the run to finish.
TEST_F(Paraindent, SignalsMidRun) {
  std::string input;
  AppendManuscript(24 << 20, 5, &input);
  Put("a.txt", input);
  const std::string expected = ReferenceFormat(input);
  input.clear();
  fs::create_directory(dir_.path() / "OutData");
  struct Case {
    const char* what;
    int signal;
    bool ignored, blocked, ends_the_run;
  } cases[] = {
      {"SIGHUP ignored by the caller (nohup)", SIGHUP, true, false, false},
      {"SIGINT ignored by the caller (a background job)", SIGINT, true, false, false},
      {"SIGINT blocked by the caller", SIGINT, false, true, false},
      {"SIGTERM", SIGTERM, false, false, true},
      {"SIGUSR1", SIGUSR1, false, false, true},
      {"SIGUSR2", SIGUSR2, false, false, true},
      {"SIGALRM", SIGALRM, false, false, true},
      {"SIGXCPU", SIGXCPU, false, false, true},
      {"SIGVTALRM", SIGVTALRM, false, false, true},
      {"SIGPROF", SIGPROF, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options = Options({"a.txt"});
    if (c.ignored) options.ignored_signals = {c.signal};
    if (c.blocked) options.blocked_signals = {c.signal};
    // A run too quick to be caught is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      Put("OutData/a.txt", "earlier output\r\n");
      bool seen;
      StartedRun* started = StartUntilTempFile(options, &seen);
      bool sent = seen && SignalProgram(started, c.signal);
      RunResult run = WaitProgram(started);
      if (!sent) continue;
      EXPECT_EQ(TempFiles(), std::vector<std::string>{});
      if (c.ends_the_run) {
        if (run.exit_status == 0) continue;  // it had just finished
        EXPECT_EQ(run.signal, c.signal) << "status " << run.exit_status << ": " << run.err;
        EXPECT_EQ(Get("OutData/a.txt"), "earlier output\r\n");
      } else {
        EXPECT_EQ(run.exit_status, 0) << "signal " << run.signal << ": " << run.err;
        EXPECT_TRUE(Get("OutData/a.txt") == expected) << "the output is not the whole text";
      }
      break;
    }
  }
}

TEST_F(Paraindent, ARunKilledOutrightLeavesNothingBehind) {
  // SIGKILL cannot be caught: what the run leaves must be safe however it
  // ends. Its copy has no name until it is moved over the output, so OutData
  // holds the earlier output, or the whole new one, and nothing else.
  std::string input;
  AppendManuscript(24 << 20, 11, &input);
  Put("a.txt", input);
  const std::string earlier = "earlier output\r\n";
  fs::create_directory(dir_.path() / "OutData");
  Put("OutData/a.txt", earlier);
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({"a.txt"}).exit_status, 0);
  const std::string whole = Get("OutData/a.txt");
  const auto run_time = std::chrono::steady_clock::now() - began;
  std::mt19937 random(5);
  for (int kill = 0; kill < 10; ++kill) {
    Put("OutData/a.txt", earlier);
    StartedRun* started = StartProgram(Options({"a.txt"}));
    std::this_thread::sleep_for(run_time * std::uniform_real_distribution<>(0, 1.2)(random));
    ASSERT_TRUE(SignalProgram(started, SIGKILL));
    WaitProgram(started);
    const std::string now = Get("OutData/a.txt");
    EXPECT_TRUE(now == earlier || now == whole) << "kill " << kill << ": a torn copy";
    // Only a kill in the instant between naming the copy and moving it
    // leaves a name behind, and the next run removes it.
    for (const std::string& name : TempFiles())
      ADD_FAILURE() << "kill " << kill << " left " << name;
  }
}

TEST_F(Paraindent, LeftoversOfRunsThatEndedAreRemoved) {
  // What a run killed outright may have left in OutData is named for its
  // maker; a later run removes it only when the maker has certainly ended.
  const TempMaker alive = ThisRun();
  TempMaker ended = alive, earlier_boot = alive, elsewhere = alive;
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  ended.process = static_cast<std::uint64_t>(child);
  earlier_boot.boot ^= 1;
  elsewhere.host ^= 1;
  elsewhere.process = ended.process;
  const struct {
    std::string name;
    bool removed;
  } leftovers[] = {
      {TempName(ended, 1), true},
      {TempName(earlier_boot, 2), true},
      {TempName(alive, 3), false},              // this very test, still running
      {TempName(elsewhere, 4), false},          // another machine's, which cannot be looked at
      {".paraindent-12345-abcdef.tmp", false},  // says nothing of its maker
  };
  fs::create_directory(dir_.path() / "OutData");
  for (const auto& leftover : leftovers) Put("OutData/" + leftover.name, "part of a copy");
  Put("a.txt", "x\n");
  RunResult run = Run({"a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  for (const auto& leftover : leftovers) {
    EXPECT_EQ(Exists("OutData/" + leftover.name), !leftover.removed) << leftover.name;
  }
}
}  // namespace

namespace {

TEST_F(Paraindent, StandardInputIsReadToItsEnd) {
  // Text after an end mark is left out, but still read: under pipefail, the
  // program writing into the pipe must not die of SIGPIPE when paraindent
  // has the text it needs.
  std::string input = "a\n\x1A";
  input.resize(4 << 20, 'b');
  Put("big.txt", input);
  RunOptions options = Options({"-"});
  options.wrapper = {"bash", "-o", "pipefail", "-c", "cat big.txt | \"$0\" \"$@\" > out.txt"};
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err,
            "paraindent: standard input: warning: the text holds no Japanese to judge its encoding "
            "by; formatted as Shift_JIS (name another with --encoding)\n"
            "paraindent: standard input: warning: the text ends at an end-of-file mark (0x1A) at "
            "byte 3; the 4194301 bytes after it were left out\n");
  EXPECT_EQ(Get("out.txt"), IndentBytes + "a\r\n");
}

TEST_F(Paraindent, NonBlockingStandardStreamsAreWaitedOn) {
  // A caller may leave standard input and output non-blocking (they are
  // shared with it): "not yet" is no error. The writer pauses after a first
  // kilobyte, and the reader of the copy starts late, so that both a read
  // and a write find nothing ready.
  std::string text;
  AppendManuscript(2 << 20, 5, &text);
  Put("in.txt", text);
  Put("nonblocking.py",
      "import fcntl, os, sys\n"
      "for fd in (0, 1):\n"
      "    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)\n"
      "os.execv(sys.argv[1], sys.argv[1:])\n");
  RunOptions options = Options({"-"});
  options.wrapper = {"bash", "-o", "pipefail", "-c",
                     "{ head -c 1000 in.txt; sleep 0.3; tail -c +1001 in.txt; } | "
                     "python3 nonblocking.py \"$0\" \"$@\" | { sleep 0.3; cat > out.txt; }"};
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("out.txt"), ReferenceFormat(text));
}

}  // namespace
