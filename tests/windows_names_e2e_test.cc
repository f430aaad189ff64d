// Names as a Windows user gives them: backslashes, drives, devices, and
// Shift_JIS names whose characters hold the byte of a backslash.

#include <string>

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
