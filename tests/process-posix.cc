#include "tests/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

struct StartedRun {
  pid_t pid = -1;
  bool traced = false;
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
};

namespace {

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return text;
}

}  // namespace

std::string ProgramPath() {
  char self[PATH_MAX];
  ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
  if (size <= 0) return "paraindent";
  std::string path(self, static_cast<std::size_t>(size));
  return path.substr(0, path.rfind('/') + 1) + "paraindent";
}

std::string AsShownInMessages(const std::string& text) { return text; }

std::string WritingIn(StartedRun* run, const std::string& folder) {
  // Each descriptor in /proc/PID/fd is a link to what it has open: a file
  // with no name shows as "FOLDER/#INODE (deleted)". Its fdinfo tells the
  // flags it was opened with.
  const std::string fds = "/proc/" + std::to_string(run->pid) + "/fd";
  DIR* dir = opendir(fds.c_str());
  if (!dir) return {};
  std::string writing;
  while (const struct dirent* entry = readdir(dir)) {
    char target[PATH_MAX];
    const ssize_t size = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (size <= 0) continue;
    const std::string name(target, static_cast<std::size_t>(size));
    if (name.rfind(folder + "/", 0) != 0) continue;
    std::FILE* info =
        std::fopen(("/proc/" + std::to_string(run->pid) + "/fdinfo/" + entry->d_name).c_str(), "r");
    if (!info) continue;
    char line[256];
    while (std::fgets(line, sizeof line, info)) {
      unsigned long flags;
      if (std::sscanf(line, "flags: %lo", &flags) == 1 && (flags & O_ACCMODE) != O_RDONLY) {
        writing = fds + "/" + entry->d_name;
      }
    }
    std::fclose(info);
  }
  closedir(dir);
  return writing;
}

bool CanLimitFileSize() { return true; }

bool CanFillStandardOutput() { return true; }

StartedRun* StartProgram(const RunOptions& options) {
  auto* run = new StartedRun;
  // Anonymous files rather than pipes: the child can print any amount without
  // waiting for us to read.
  run->out = std::tmpfile();
  run->err = std::tmpfile();
  std::string program = options.program.empty() ? ProgramPath() : options.program;
  std::vector<char*> argv;
  for (const auto& word : options.wrapper) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The environment, made here: between fork and exec only calls that take
  // no lock are safe, and setenv takes malloc's.
  const auto variables = ProgramEnvironment(options);
  std::vector<std::string> entries;
  for (char** at = environ; *at != nullptr; ++at) {
    const std::string entry = *at;
    bool replaced = false;
    for (const auto& [name, value] : variables) replaced |= entry.rfind(name + "=", 0) == 0;
    // The language is LANG and LC_ALL alone.
    replaced |= entry.rfind("LC_MESSAGES=", 0) == 0;
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int input_pipe[2] = {-1, -1};
  if (!options.standard_input.empty()) {
    EXPECT_EQ(pipe(input_pipe), 0);
  }
  int output_pipe[2] = {-1, -1};
  if (options.standard_output == StandardOutput::kClosedPipe) {
    EXPECT_EQ(pipe(output_pipe), 0);
    close(output_pipe[0]);
  }

  run->pid = fork();
  if (run->pid == 0) {
    int input = input_pipe[0] >= 0 ? input_pipe[0] : open("/dev/null", O_RDONLY);
    dup2(input, 0);
    switch (options.standard_output) {
      case StandardOutput::kCaught:
        dup2(fileno(run->out), 1);
        break;
      case StandardOutput::kClosedPipe:
        dup2(output_pipe[1], 1);
        break;
      case StandardOutput::kFull:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
    }
    dup2(fileno(run->err), 2);
    if (input_pipe[1] >= 0) close(input_pipe[1]);
    // The program's own handling of a closed pipe is under test, not ours.
    std::signal(SIGPIPE, SIG_DFL);
    if (options.stderr_to_closed_pipe) {
      int ends[2];
      if (pipe(ends) != 0) _exit(127);
      dup2(ends[1], 2);
      close(ends[0]);
      close(ends[1]);
    }
    for (int signal_number : options.ignored_signals) std::signal(signal_number, SIG_IGN);
    if (!options.blocked_signals.empty()) {
      sigset_t set;
      sigemptyset(&set);
      for (int signal_number : options.blocked_signals) sigaddset(&set, signal_number);
      sigprocmask(SIG_BLOCK, &set, nullptr);
    }
    if (options.user >= 0) {
      if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.group)) != 0 ||
          setuid(static_cast<uid_t>(options.user)) != 0) {
        _exit(126);
      }
    }
    if (options.file_size_limit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(options.directory.c_str()) != 0) _exit(127);
    if (options.measure_memory) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  EXPECT_GT(run->pid, 0) << "fork failed";
  if (output_pipe[1] >= 0) close(output_pipe[1]);
  if (input_pipe[0] >= 0) {
    close(input_pipe[0]);
    // The program may end before it has read everything; that is its business.
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    const char* at = options.standard_input.data();
    std::size_t left = options.standard_input.size();
    while (left > 0) {
      ssize_t done = write(input_pipe[1], at, left);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) break;
      at += done;
      left -= static_cast<std::size_t>(done);
    }
    close(input_pipe[1]);
    std::signal(SIGPIPE, previous);
  }
  run->traced = options.measure_memory;
  return run;
}

bool InterruptProgram(StartedRun* run) { return SignalProgram(run, SIGINT); }

bool SignalProgram(StartedRun* run, int signal) { return kill(run->pid, signal) == 0; }

bool KillProgram(StartedRun* run) { return SignalProgram(run, SIGKILL); }

namespace {

/// The peak resident memory of the process's present image, from /proc.
std::int64_t PeakMemoryKib(pid_t pid) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!status) return -1;
  std::int64_t peak = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    long long kib;
    if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1) peak = kib;
  }
  std::fclose(status);
  return peak;
}

}  // namespace

// The peak is read while the traced program stops on its way out, since
// neither wait4's figure nor getrusage can tell it: both count the memory of
// the test process that forked it, held until exec.
RunResult WaitProgram(StartedRun* run) {
  RunResult result;
  int status = 0;
  for (;;) {
    if (waitpid(run->pid, &status, 0) < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      break;
    }
    if (!WIFSTOPPED(status)) break;
    int forward = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      result.peak_memory_kib = PeakMemoryKib(run->pid);
    } else if (WSTOPSIG(status) == SIGTRAP && result.peak_memory_kib < 0 && run->traced) {
      // The stop at exec: from here on, stop once more at the exit.
      ptrace(PTRACE_SETOPTIONS, run->pid, nullptr, PTRACE_O_TRACEEXIT);
      run->traced = false;
    } else {
      forward = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, run->pid, nullptr, forward);
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = result.out_bytes = ReadAll(run->out);
  result.err = ReadAll(run->err);
  delete run;
  return result;
}

RunResult RunProgram(const RunOptions& options) { return WaitProgram(StartProgram(options)); }
