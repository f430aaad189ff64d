#include "platform/interrupt.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The temporary files, as the handler removes them: each a name in an open
// folder. A slot is claimed (kFilling), written, and only then shown to the
// handler (kSet); the handler runs on the main thread alone, while every
// job's thread keeps the signals blocked, so it never sees a slot half set.
enum SlotState : int { kFree, kFilling, kSet };
struct Slot {
  std::atomic<int> state{kFree};
  int folder = -1;
  char name[TempNameSize];
};
Slot slots[MostTempsKnown];
static_assert(std::atomic<int>::is_always_lock_free);

// How many InterruptsHeld live, in every thread: the handler waits for the
// others' to go (its own thread's block the signal).
std::atomic<int> held_anywhere{0};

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
thread_local sigset_t mask_before_hold;
thread_local int held_depth = 0;
// A job's thread, whose ending signals stay blocked: holding needs no call.
thread_local bool left_to_main = false;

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
  // A job creating or moving its file finishes that step first: a file just
  // created is then known, and a name just moved into place no longer is.
  while (held_anywhere.load() > 0) {
    const struct timespec pause = {0, 100000};
    nanosleep(&pause, nullptr);
  }
  for (Slot& slot : slots) {
    if (slot.state.load() == kSet) unlinkat(slot.folder, slot.name, 0);
    slot.state.store(kFree);
  }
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

TempTicket RemoveOnInterrupt(const Folder& folder, FileHandle, const std::string& name) {
  // A file with no name goes with the process: there is nothing to remove.
  if (name.empty() || name.size() >= TempNameSize) return NoTicket;
  InterruptsHeld held;
  for (int ticket = 0; ticket < MostTempsKnown; ++ticket) {
    Slot& slot = slots[ticket];
    int free = kFree;
    if (!slot.state.compare_exchange_strong(free, kFilling)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.folder = static_cast<int>(folder.handle);
    slot.state.store(kSet);
    return ticket;
  }
  // More than the run ever keeps waiting; the file's name still tells a
  // later run that it is a leftover (RemoveLeftoverTemps).
  return NoTicket;
}

void ForgetOnInterrupt(TempTicket ticket) {
  if (ticket != NoTicket) slots[ticket].state.store(kFree);
}

void LeaveInterruptsToMainThread() {
  const sigset_t set = EndingSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  left_to_main = true;
}

// Counted only while this thread's signals are blocked, so that the handler
// never waits for its own thread.
InterruptsHeld::InterruptsHeld() {
  if (held_depth++ == 0 && !left_to_main) {
    sigset_t set = EndingSet();
    pthread_sigmask(SIG_BLOCK, &set, &mask_before_hold);
  }
  held_anywhere.fetch_add(1);
}

InterruptsHeld::~InterruptsHeld() {
  held_anywhere.fetch_sub(1);
  if (--held_depth == 0 && !left_to_main) pthread_sigmask(SIG_SETMASK, &mask_before_hold, nullptr);
}
