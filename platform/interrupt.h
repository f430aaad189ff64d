#ifndef PARAINDENT_PLATFORM_INTERRUPT_H_
#define PARAINDENT_PLATFORM_INTERRUPT_H_

#include <string>

#include "platform/file_system.h"

/// Sets up how the process meets signals and console events, once, at start.
/// What the caller ignored stays ignored, and a broken pipe becomes a write
/// error instead of ending the process.
void InstallInterruptHandling();

/// How many temporary files the handler can know at once: every job's,
/// and every copy of a batch waiting to be moved into place.
inline constexpr int MostTempsKnown = 512;

/// Which of the known files one is; NoTicket for one not known (a file with
/// no name, which goes with the process anyway).
using TempTicket = int;
inline constexpr TempTicket NoTicket = -1;

/// Should the run be ended from outside while the temporary file exists
/// (Ctrl-C, the console closed, SIGTERM, SIGHUP and the other signals that end
/// a process and can be caught), the file is removed first, with every other
/// file known so. SIGKILL cannot be caught: after a `kill -9` the file stays.
TempTicket RemoveOnInterrupt(const Folder& folder, FileHandle file, const std::string& temp_name);

/// The file is no longer the run's to remove.
void ForgetOnInterrupt(TempTicket ticket);

/// For a thread the run starts to format files: signals are left to the
/// main thread, whose handler removes every job's file.
void LeaveInterruptsToMainThread();

/// While one lives, in any thread, an interrupt waits: it is acted on when
/// the last one goes.
/// Creating the temporary file and naming it to RemoveOnInterrupt happen under
/// one, so no interrupt falls between the two; so do the move and
/// ForgetOnInterrupt, so that an interrupt never removes a name that was just
/// moved into place.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

#endif  // PARAINDENT_PLATFORM_INTERRUPT_H_
