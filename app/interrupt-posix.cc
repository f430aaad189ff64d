#include "app/interrupt.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

#include "textio/line_piece.h"

namespace {

// Room for any temporary path: the output directory part (shorter than a line
// buffer) and a short name of our own.
char temp_path[LineBufferSize + 64];
volatile std::sig_atomic_t have_temp_path = 0;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kInterrupts) sigaddset(&set, signal_number);
  return set;
}

void OnInterrupt(int signal_number) {
  if (have_temp_path) unlink(temp_path);
  // End the way the signal would have ended us, so the caller sees it.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void InstallInterruptHandling() {
  // A file-size limit then shows as a failed write we can report, instead of
  // killing the process with the temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that closes standard output early shows as a failed write too,
  // which ends the run quietly rather than by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSet();
  for (int signal_number : kInterrupts) sigaction(signal_number, &action, nullptr);
}

void RemoveOnInterrupt(const std::string& path) {
  have_temp_path = 0;
  if (path.size() >= sizeof temp_path) return;
  std::memcpy(temp_path, path.c_str(), path.size() + 1);
  have_temp_path = 1;
}

void ForgetOnInterrupt() { have_temp_path = 0; }

InterruptsHeld::InterruptsHeld() {
  sigset_t set = InterruptSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

InterruptsHeld::~InterruptsHeld() {
  sigset_t set = InterruptSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
