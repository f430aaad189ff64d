#include "platform/wide-win32.h"

#include <string>

#include <gtest/gtest.h>

namespace {

/// Five folders of 60 letters each: 305 characters, far past MAX_PATH.
std::string DeepFolders(char separator) {
  std::string folders;
  for (char letter : {'a', 'b', 'c', 'd', 'e'}) folders += std::string(60, letter) + separator;
  return folders;
}

TEST(SystemPath, ALongPathTakesTheLongFormOfWhatTheOrdinaryNameNames) {
  wchar_t current[MAX_PATH];
  const DWORD size = GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(size, 0u);
  ASSERT_LT(size, MAX_PATH);
  const std::wstring here = std::wstring(current) + (current[size - 1] == L'\\' ? L"" : L"\\");
  const std::string deep = DeepFolders('\\');
  const std::wstring wide_deep = Wide(deep);
  const std::string just_short = "C:\\" + std::string(ShortPathLimit - 4, 'x');
  struct Case {
    std::string name;
    std::wstring expected;
  } cases[] = {
      // Short: the name as given, for Windows to read as it always has.
      {"C:\\drafts\\a.txt", L"C:\\drafts\\a.txt"},
      {"C:/drafts/./../a.txt. ", L"C:/drafts/./../a.txt. "},
      {just_short, Wide(just_short)},
      // One character more is long.
      {just_short + "x", L"\\\\?\\" + Wide(just_short) + L"x"},
      {"C:\\" + deep + "a.txt", L"\\\\?\\C:\\" + wide_deep + L"a.txt"},
      // What Windows does to an ordinary name is done before: slashes,
      // "." and "..", trailing dots and spaces.
      {"C:/" + DeepFolders('/') + "sub/./../a.txt. ", L"\\\\?\\C:\\" + wide_deep + L"a.txt"},
      {"\\\\server\\share\\" + deep + "a.txt",
       L"\\\\?\\UNC\\server\\share\\" + wide_deep + L"a.txt"},
      // A relative name is long by its full path.
      {deep + "a.txt", L"\\\\?\\" + here + wide_deep + L"a.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemPath(c.name), c.expected) << c.name;
}

}  // namespace
