// Names as a Windows user gives them: backslashes, drives, devices.

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"

namespace {

TEST_F(Paraindent, WindowsNamesThatAreRefusedTouchNothing) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "sub");
  const std::string before = Tree();
  for (std::string name : {"C:a.txt", "C:\\a.txt", "\\a.txt", "\\\\server\\share\\a.txt",
                           "..\\a.txt", "sub\\..\\..\\a.txt", "CON", "nul.txt", "sub\\COM1.txt",
                           "a.txt:stream"}) {
    ExpectFailureStartingWith(Run({name}), 2, "paraindent: " + name + ": ");
    EXPECT_EQ(Tree(), before) << name;
  }
}

TEST_F(Paraindent, BackslashesAndSlashesBothWork) {
  fs::create_directories(dir_.path() / "OutData" / "texts");
  fs::create_directory(dir_.path() / "texts");
  Put("texts/a.txt", "a\n");
  Put("texts/b.txt", "b\n");
  for (std::string name : {"texts\\a.txt", "texts/b.txt"}) {
    RunResult run = Run({name});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(Get("OutData/texts/a.txt"), kIndent + "a\r\n");
  EXPECT_EQ(Get("OutData/texts/b.txt"), kIndent + "b\r\n");
  EXPECT_EQ(Tree(),
            "OutData/\nOutData/texts/\nOutData/texts/a.txt (5)\nOutData/texts/b.txt (5)\n"
            "texts/\ntexts/a.txt (2)\ntexts/b.txt (2)\n");
}

}  // namespace
