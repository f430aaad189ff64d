#include "platform/console.h"

#include <gtest/gtest.h>

namespace {

TEST(Console, HeldOnlyWhenAloneAtAConsoleAfterPrinting) {
  struct Case {
    unsigned console_processes;  // 0: no console at all
    bool input_is_console;
    bool printed;
    bool held;
  };
  const Case cases[] = {
      {1, true, true, true},    // dropped files, a message shown
      {1, true, false, false},  // dropped files, all written, nothing to read
      {1, false, true, false},  // input redirected: nobody to press Enter
      {2, true, true, false},   // cmd.exe or PowerShell around it
      {3, true, true, false},   // a batch file started from cmd.exe
      {0, false, true, false},  // no console: a service or a GUI parent
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldHoldWindow(c.console_processes, c.input_is_console, c.printed), c.held)
        << c.console_processes << " " << c.input_is_console << " " << c.printed;
  }
}

}  // namespace
