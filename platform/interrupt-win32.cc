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

// Every job's file, and every copy of a batch waiting to be moved.
HANDLE temp_files[MostTempsKnown];
bool slots_ready = false;

BOOL WINAPI OnConsoleEvent(DWORD) {
  // Ctrl-C, Ctrl-Break, the console closed, logoff, shutdown: the run ends.
  EnterCriticalSection(&Lock());
  for (HANDLE& file : temp_files) {
    // The file goes when the process ends and closes it.
    if (slots_ready && file != INVALID_HANDLE_VALUE) MarkRemovedWhenClosed(file, true);
    file = INVALID_HANDLE_VALUE;
  }
  LeaveCriticalSection(&Lock());
  return FALSE;  // the default handler then ends the process
}

}  // namespace

void InstallInterruptHandling() {
  Lock();
  for (HANDLE& file : temp_files) file = INVALID_HANDLE_VALUE;
  slots_ready = true;
  // A handler does not undo a caller's SetConsoleCtrlHandler(NULL, TRUE),
  // inherited by a new process group: Ctrl-C then stays ignored, as the
  // caller meant, while Ctrl-Break and the console's closing still come here.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TempTicket RemoveOnInterrupt(const Folder&, FileHandle file, const std::string&) {
  TempTicket ticket = NoTicket;
  EnterCriticalSection(&Lock());
  for (int at = 0; slots_ready && at < MostTempsKnown; ++at) {
    if (temp_files[at] != INVALID_HANDLE_VALUE) continue;
    temp_files[at] = reinterpret_cast<HANDLE>(file);
    ticket = at;
    break;
  }
  LeaveCriticalSection(&Lock());
  // Past the last slot the file is still marked to go when the run closes it.
  return ticket;
}

void ForgetOnInterrupt(TempTicket ticket) {
  if (ticket == NoTicket) return;
  EnterCriticalSection(&Lock());
  temp_files[ticket] = INVALID_HANDLE_VALUE;
  LeaveCriticalSection(&Lock());
}

// The console's handler runs on a thread of its own already.
void LeaveInterruptsToMainThread() {}

InterruptsHeld::InterruptsHeld() { EnterCriticalSection(&Lock()); }

InterruptsHeld::~InterruptsHeld() { LeaveCriticalSection(&Lock()); }
