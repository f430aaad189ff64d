#include "platform/interrupt.h"

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The temporary file, as the handler removes it: a name in an open folder.
// Written only while the signals below are blocked, so the handler never
// sees it half set.
int temp_folder = -1;
char temp_name[TempNameSize];
volatile std::sig_atomic_t have_temp = 0;

// Every signal that ends the process by default and can be caught, but for
// those that report a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS): after one of those nothing the process
// holds can be trusted, and the sanitizers want them for their reports.
// SIGPIPE and SIGXFSZ are ignored instead, and show as failed writes.
const int EndingSignals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The mask from before the outermost InterruptsHeld, which it puts back: what
// the caller blocked stays blocked.
sigset_t mask_before_hold;
int held_depth = 0;

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : EndingSignals) sigaddset(&set, signal_number);
#ifdef SIGRTMIN
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    sigaddset(&set, signal_number);
#endif
  return set;
}

void OnEndingSignal(int signal_number) {
  if (have_temp) unlinkat(temp_folder, temp_name, 0);
  have_temp = 0;
  // End the way the signal would have ended us, so the caller sees it. The
  // signal is blocked while this handler runs, and arrives as it returns.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

void Catch(int signal_number, const sigset_t& all_ending) {
  struct sigaction before;
  if (sigaction(signal_number, nullptr, &before) != 0) return;
  // A caller who ignored it (nohup, a background job of a script) meant it.
  if (before.sa_handler == SIG_IGN) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnEndingSignal;
  action.sa_mask = all_ending;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallInterruptHandling() {
  // A file-size limit and a closed pipe then show as failed writes that we
  // report, instead of killing the process with the temporary file left.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const sigset_t all_ending = EndingSet();
  for (int signal_number : EndingSignals) Catch(signal_number, all_ending);
#ifdef SIGRTMIN
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    Catch(signal_number, all_ending);
#endif
}

void RemoveOnInterrupt(const Folder& folder, FileHandle, const std::string& name) {
  InterruptsHeld held;
  have_temp = 0;
  // A file with no name goes with the process: there is nothing to remove.
  if (name.empty()) return;
  static_assert(sizeof temp_name == TempNameSize);
  if (name.size() >= sizeof temp_name) return;
  std::memcpy(temp_name, name.c_str(), name.size() + 1);
  temp_folder = static_cast<int>(folder.handle);
  have_temp = 1;
}

void ForgetOnInterrupt() { have_temp = 0; }

InterruptsHeld::InterruptsHeld() {
  if (held_depth++ > 0) return;
  sigset_t set = EndingSet();
  sigprocmask(SIG_BLOCK, &set, &mask_before_hold);
}

InterruptsHeld::~InterruptsHeld() {
  if (--held_depth > 0) return;
  sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}
