// Files in folders whose paths run past Windows' 260 characters, reached by
// every kind of name the program takes: a dropped file's full path, with
// slashes, with "." and "..", a relative name and a wildcard.

#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"
#include "platform/wide-win32.h"

namespace {

class LongPaths : public Paraindent {
 protected:
  void SetUp() override {
    here_ = dir_.path().string() + "\\";
    MakeFolder(here_ + "OutData");
    for (char letter : {'a', 'b', 'c', 'd', 'e'}) {
      relative_ += std::string(60, letter) + "\\";
      MakeFolder(here_ + relative_);
      MakeFolder(here_ + "OutData\\" + relative_);
    }
    deep_ = here_ + relative_;
    ASSERT_GT(deep_.size(), 300u);
  }
  // std::filesystem takes no paths this long on Windows: the tree goes first.
  void TearDown() override {
    RemoveTree(here_ + relative_.substr(0, 60));
    RemoveTree(here_ + "OutData");
  }

  /// The test's own calls reach the tree by the long-path form, made here
  /// from full paths without the program's help.
  static std::wstring Long(const std::string& path) { return L"\\\\?\\" + Wide(path); }
  static void MakeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryW(Long(path).c_str(), nullptr)) << path;
  }
  static void PutLong(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size()) << path;
  }
  static std::string GetLong(const std::string& path) {
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(no file)";
    char bytes[256];
    DWORD got = 0;
    ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    return std::string(bytes, got);
  }
  static void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Long(path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(path + "\\" + name);
        } else {
          DeleteFileW(Long(path + "\\" + name).c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(Long(path).c_str());
  }

  std::string here_;      // the test's folder, ending in a separator
  std::string relative_;  // the deep folders from there, 305 characters
  std::string deep_;      // the same as a full path
};

TEST_F(LongPaths, EveryKindOfNameReachesItsFile) {
  std::string slashed = deep_;
  for (char& byte : slashed) byte = byte == '\\' ? '/' : byte;
  // Each file holds its own name, which its copy must show.
  struct Case {
    std::string file, name, copy;
  } cases[] = {
      {"a.txt", deep_ + "a.txt", deep_ + "OutData\\a.txt"},
      {"b.txt", slashed + "b.txt", deep_ + "OutData\\b.txt"},
      {"c.txt", deep_ + "sub\\.\\..\\c.txt", deep_ + "OutData\\c.txt"},
      {"d.txt", relative_ + "d.txt", here_ + "OutData\\" + relative_ + "d.txt"},
      {"e.txt", deep_ + "e*", deep_ + "OutData\\e.txt"},
  };
  // An earlier copy there is replaced, as anywhere.
  MakeFolder(deep_ + "OutData");
  PutLong(deep_ + "OutData\\a.txt", "earlier copy");
  for (const Case& c : cases) {
    PutLong(deep_ + c.file, "\x82\xA0" + c.file + "\n");
    RunResult run = Run({c.name});
    EXPECT_EQ(run.exit_status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(GetLong(c.copy), IndentBytes + "\x82\xA0" + c.file + "\r\n") << c.name;
  }
}

TEST_F(LongPaths, AMessageNamesTheFileAsTheUserDid) {
  ExpectFailureStartingWith(Run({deep_ + "missing.txt"}), 1,
                            "paraindent: " + deep_ + "missing.txt: ");
}

}  // namespace
