#ifndef PARAINDENT_APP_INTERRUPT_H_
#define PARAINDENT_APP_INTERRUPT_H_

#include <string>

/// Sets up how the process meets signals and console events, once, at start.
void InstallInterruptHandling();

/// Should the run be interrupted (Ctrl-C, the console closed, a kill), the
/// file at `path` is removed before the process ends. One path at a time.
void RemoveOnInterrupt(const std::string& path);

/// The file is no longer the run's to remove.
void ForgetOnInterrupt();

/// While one lives, an interrupt waits: it is acted on when the last one goes.
/// Creating a file and naming it to RemoveOnInterrupt happen under one, so no
/// interrupt falls between the two.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

#endif  // PARAINDENT_APP_INTERRUPT_H_
