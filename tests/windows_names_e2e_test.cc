// Names as a Windows user gives them: backslashes, drives, devices, and
// Shift_JIS names whose characters hold the byte of a backslash.

#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"

namespace {

// Shift_JIS names go through the ANSI calls as bytes; std::filesystem would
// read them as UTF-8 and lose them.
void PutAnsi(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

std::string GetAnsi(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot open " << path;
  std::string bytes;
  char chunk[4096];
  DWORD got;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

TEST_F(Paraindent, WindowsNamesThatAreRefusedTouchNothing) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "sub");
  const std::string before = Tree();
  const std::vector<std::string> names = {
      "C:a.txt", "C:sub\\a.txt", "..\\a.txt", "sub\\..\\..\\a.txt", "CON", "nul.txt",
      "sub\\COM1.txt", "a.txt:stream", dir_ / "a.txt:stream", dir_ / "sub\\CON"};
  for (const std::string& name : names) {
    ExpectFailureStartingWith(Run({name}), 2, "paraindent: " + name + ": ");
    EXPECT_EQ(Tree(), before) << name;
  }
}

TEST_F(Paraindent, ADroppedFileIsWrittenBesideIt) {
  // Explorer gives the full path, and the program starts in a folder of its own.
  fs::create_directories(dir_.path() / "my drafts");
  fs::create_directories(dir_.path() / "program");
  Put("my drafts/a.txt", "a\r\n");
  Put("my drafts/b.txt", "b\r\n");
  const std::string drive_path = dir_.path().string() + "\\my drafts\\a.txt";
  // The same folder by a name rooted on the current drive: \users\...\b.txt.
  const std::string rooted = dir_.path().string().substr(2) + "\\my drafts\\b.txt";
  ASSERT_EQ(drive_path[1], ':');
  RunOptions options = Options({drive_path, rooted});
  options.directory = dir_ / "program";
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("my drafts/OutData/a.txt"), kIndent + "a\r\n");
  EXPECT_EQ(Get("my drafts/OutData/b.txt"), kIndent + "b\r\n");
  EXPECT_EQ(Tree(),
            "my drafts/\nmy drafts/OutData/\nmy drafts/OutData/a.txt (5)\n"
            "my drafts/OutData/b.txt (5)\nmy drafts/a.txt (3)\nmy drafts/b.txt (3)\nprogram/\n");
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

TEST_F(Paraindent, ShiftJisNames) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page (932); this is " << GetACP();
  // 表.txt, and a.txt in the folder ソ: both characters end in the byte 0x5C.
  const std::string hyo = "\x95\x5C.txt", so = "\x83\x5C";
  const std::string here = dir_.path().string() + "\\";
  PutAnsi(here + hyo, "\x82\xA0\n");
  RunResult run = Run({hyo});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(GetAnsi(here + "OutData\\" + hyo), kIndent + "\x82\xA0\r\n");

  ASSERT_TRUE(CreateDirectoryA((here + so).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((here + "OutData\\" + so).c_str(), nullptr));
  PutAnsi(here + so + "\\a.txt", "\x81\x75\x82\xA0\n");
  run = Run({so + "\\a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(GetAnsi(here + "OutData\\" + so + "\\a.txt"), "\x81\x75\x82\xA0\r\n");
}

}  // namespace
