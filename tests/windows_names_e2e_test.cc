// Names as a Windows user gives them: backslashes, drives, devices.

#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"

namespace {

TEST_F(Paraindent, WindowsNamesThatAreRefusedTouchNothing) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "sub");
  const std::string before = Tree();
  const std::vector<std::string> names = {
      "C:a.txt", "C:sub\\a.txt", "..\\a.txt", "sub\\..\\..\\a.txt", "CON", "nul.txt",
      "sub\\COM1.txt", "a.txt:stream", dir_ / "a.txt:stream", dir_ / "sub\\CON",
      // Windows drops the last dot or space, and would open a.txt.
      "a.txt.", "a.txt ", dir_ / "a.txt."};
  for (const std::string& name : names) {
    ExpectFailureStartingWith(Run({name}), 2, "paraindent: " + name + ": ");
    EXPECT_EQ(Tree(), before) << name;
  }
}

TEST_F(Paraindent, AParentPartIsRefusedWithWhatToDoInstead) {
  // Run from sub, ..\a.txt is refused, and the message tells the ways that
  // work; the full path, '..' and all, is formatted beside its file.
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "sub");
  RunOptions options = Options({});
  options.directory = dir_ / "sub";
  for (std::string name : {"..\\a.txt", "..\\sub\\..\\a.txt", "../a.txt"}) {
    options.arguments = {name};
    ExpectFailure(RunProgram(options), 2,
                  "paraindent: " + name +
                      ": a name with a '..' part would lead out of OutData; give its full path, "
                      "or run paraindent from its folder\n");
  }
  EXPECT_EQ(Tree(), "a.txt (2)\nsub/\n");
  options.arguments = {dir_ / "sub\\..\\a.txt"};
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("OutData/a.txt"), IndentBytes + "x\r\n");
}

TEST_F(Paraindent, AWildcardPassesOverAFileWithADevicesName) {
  // Only the long-path form, which skips the device names, can make such a
  // file; a pattern finds it all the same.
  Put("a.txt", "\x82\xA0\n");
  const std::wstring aux = L"\\\\?\\" + (dir_.path() / "aux.txt").wstring();
  HANDLE file = CreateFileW(aux.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(file);
  RunResult run = Run({"*.txt"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "paraindent: aux.txt: aux.txt is a device name, not a file; it is passed over\n");
  EXPECT_EQ(Get("OutData/a.txt"), IndentBytes + "\x82\xA0\r\n");
  DeleteFileW(aux.c_str());
}

TEST_F(Paraindent, ADroppedFileIsWrittenBesideIt) {
  // Explorer gives the full path, and the program starts in a folder of its own.
  fs::create_directories(dir_.path() / "my drafts");
  fs::create_directories(dir_.path() / "program");
  Put("my drafts/a.txt", "\x82\xA0" "a\r\n");
  Put("my drafts/b.txt", "\x82\xA0" "b\r\n");
  const std::string drive_path = dir_.path().string() + "\\my drafts\\a.txt";
  // The same folder by a name rooted on the current drive: \users\...\b.txt.
  const std::string rooted = dir_.path().string().substr(2) + "\\my drafts\\b.txt";
  ASSERT_EQ(drive_path[1], ':');
  RunOptions options = Options({drive_path, rooted});
  options.directory = dir_ / "program";
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("my drafts/OutData/a.txt"), IndentBytes + "\x82\xA0" "a\r\n");
  EXPECT_EQ(Get("my drafts/OutData/b.txt"), IndentBytes + "\x82\xA0" "b\r\n");
  EXPECT_EQ(Tree(),
            "my drafts/\nmy drafts/OutData/\nmy drafts/OutData/a.txt (7)\n"
            "my drafts/OutData/b.txt (7)\nmy drafts/a.txt (5)\nmy drafts/b.txt (5)\nprogram/\n");
  // A message names the output as placed, backslashes and all.
  fs::remove_all(dir_.path() / "my drafts/OutData");
  Put("my drafts/OutData", "a file");
  const std::string folder = "\\my drafts\\OutData: Not a directory\n";
  ExpectFailure(RunProgram(options), 1,
                "paraindent: " + dir_.path().string() + folder + "paraindent: " +
                    dir_.path().string().substr(2) + folder);
}

TEST_F(Paraindent, BackslashesAndSlashesBothWork) {
  fs::create_directories(dir_.path() / "OutData" / "texts");
  fs::create_directory(dir_.path() / "texts");
  Put("texts/a.txt", "\x82\xA0" "a\n");
  Put("texts/b.txt", "\x82\xA0" "b\n");
  for (std::string name : {"texts\\a.txt", "texts/b.txt"}) {
    RunResult run = Run({name});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(Get("OutData/texts/a.txt"), IndentBytes + "\x82\xA0" "a\r\n");
  EXPECT_EQ(Get("OutData/texts/b.txt"), IndentBytes + "\x82\xA0" "b\r\n");
  EXPECT_EQ(Tree(),
            "OutData/\nOutData/texts/\nOutData/texts/a.txt (7)\nOutData/texts/b.txt (7)\n"
            "texts/\ntexts/a.txt (4)\ntexts/b.txt (4)\n");
}

}  // namespace
