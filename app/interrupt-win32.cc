#include "app/interrupt.h"

#include <cstring>

#include <windows.h>

#include "textio/line_piece.h"
#include "textio/wide-win32.h"

namespace {

// The console runs the handler on a thread of its own; the lock keeps it from
// reading the path while the run is setting it.
CRITICAL_SECTION& Lock() {
  static struct Holder {
    Holder() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  } holder;
  return holder.section;
}

// Wide already: the handler only has to hand it to the system.
wchar_t temp_path[LineBufferSize + 64];
bool have_temp_path = false;

BOOL WINAPI OnConsoleEvent(DWORD) {
  // Ctrl-C, Ctrl-Break, the console closed, logoff, shutdown: the run ends.
  EnterCriticalSection(&Lock());
  // The file is open with delete sharing: it goes when the process ends.
  if (have_temp_path) DeleteFileW(temp_path);
  have_temp_path = false;
  LeaveCriticalSection(&Lock());
  return FALSE;  // the default handler then ends the process
}

}  // namespace

void InstallInterruptHandling() {
  Lock();
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RemoveOnInterrupt(const std::string& path) {
  const std::wstring wide = Wide(path);
  EnterCriticalSection(&Lock());
  have_temp_path = wide.size() < sizeof temp_path / sizeof temp_path[0];
  if (have_temp_path) std::memcpy(temp_path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  LeaveCriticalSection(&Lock());
}

void ForgetOnInterrupt() {
  EnterCriticalSection(&Lock());
  have_temp_path = false;
  LeaveCriticalSection(&Lock());
}

InterruptsHeld::InterruptsHeld() { EnterCriticalSection(&Lock()); }

InterruptsHeld::~InterruptsHeld() { LeaveCriticalSection(&Lock()); }
