#include "platform/interrupt.h"

#include <windows.h>

#include "platform/file_system-win32.h"

namespace {

// The console runs the handler on a thread of its own; the lock keeps it from
// reading the file while the run is setting it, and holds it off while the
// run moves the file into place.
CRITICAL_SECTION& Lock() {
  static struct Holder {
    Holder() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  } holder;
  return holder.section;
}

HANDLE temp_file = INVALID_HANDLE_VALUE;

BOOL WINAPI OnConsoleEvent(DWORD) {
  // Ctrl-C, Ctrl-Break, the console closed, logoff, shutdown: the run ends.
  EnterCriticalSection(&Lock());
  if (temp_file != INVALID_HANDLE_VALUE) {
    // The file goes when the process ends and closes it.
    MarkRemovedWhenClosed(temp_file, true);
  }
  temp_file = INVALID_HANDLE_VALUE;
  LeaveCriticalSection(&Lock());
  return FALSE;  // the default handler then ends the process
}

}  // namespace

void InstallInterruptHandling() {
  Lock();
  // A handler does not undo a caller's SetConsoleCtrlHandler(NULL, TRUE),
  // inherited by a new process group: Ctrl-C then stays ignored, as the
  // caller meant, while Ctrl-Break and the console's closing still come here.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RemoveOnInterrupt(const Folder&, FileHandle file, const std::string&) {
  EnterCriticalSection(&Lock());
  temp_file = reinterpret_cast<HANDLE>(file);
  LeaveCriticalSection(&Lock());
}

void ForgetOnInterrupt() {
  EnterCriticalSection(&Lock());
  temp_file = INVALID_HANDLE_VALUE;
  LeaveCriticalSection(&Lock());
}

InterruptsHeld::InterruptsHeld() { EnterCriticalSection(&Lock()); }

InterruptsHeld::~InterruptsHeld() { LeaveCriticalSection(&Lock()); }
