#ifndef PARAINDENT_PLATFORM_INTERRUPT_H_
#define PARAINDENT_PLATFORM_INTERRUPT_H_

#include <string>

#include "platform/file_system.h"

/// Sets up how the process meets signals and console events, once, at start.
/// What the caller ignored stays ignored, and a broken pipe becomes a write
/// error instead of ending the process.
void InstallInterruptHandling();

/// Should the run be ended from outside while the temporary file exists
/// (Ctrl-C, the console closed, SIGTERM, SIGHUP and the other signals that end
/// a process and can be caught), the file is removed first. SIGKILL cannot be
/// caught: after a `kill -9` the file stays. One file at a time.
void RemoveOnInterrupt(const Folder& folder, FileHandle file, const std::string& temp_name);

/// The file is no longer the run's to remove.
void ForgetOnInterrupt();

/// While one lives, an interrupt waits: it is acted on when the last one goes.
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
