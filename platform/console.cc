#include "platform/console.h"

// cmd.exe, PowerShell or a script share their console with the program and
// stay open after it; a window made for the program alone closes with it.
// Input from a file or a pipe means nobody is there to press Enter.
bool ShouldHoldWindow(unsigned console_processes, bool input_is_console, bool printed) {
  return console_processes == 1 && input_is_console && printed;
}
