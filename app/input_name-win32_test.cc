/*
 * Checks the Windows rules for input names: which names CheckInputName refuses or lets through,
 * how DirectoryPartSize counts either separator, and where PlaceOutput puts the copy of an
 * absolute name.
 */
#include "app/input_name.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(WindowsInputName, NamesThatCannotGoUnderOutData) {
  // "1:\a.txt" has no drive letter, so its colon is refused like a stream's; "aux " and "a. " are
  // refused for their trailing space before any device check; "Prn.x.y" is cut at its first dot,
  // leaving PRN.
  for (std::string name : {"C:a.txt",
                           "C:x\\a.txt",
                           "1:\\a.txt",
                           "C:\\a.txt:stream",
                           "\\\\?\\C:\\a.txt",
                           "C:\\CON",
                           "\\\\.\\pipe\\x",
                           "//./PhysicalDrive0",
                           "\\\\?\\UNC\\srv\\a",
                           "\\\\.\\COM1",
                           "..\\a.txt",
                           "sub\\..\\..\\a.txt",
                           "sub/..\\a.txt",
                           "a.txt:stream",
                           "CON",
                           "con.txt",
                           "sub\\NUL.txt",
                           "LPT1",
                           "COM9.log",
                           "aux ",
                           "Prn.x.y",
                           "sub\\com1\\a.txt",
                           "a.txt.",
                           "a.txt ",
                           "sub\\a.",
                           "C:\\x\\a.txt..",
                           "a. "}) {
    Error err;
    EXPECT_FALSE(CheckInputName(name, &err)) << name;
    // Each refusal names the whole input as its subject.
    EXPECT_EQ(err.subject, name);
  }
  // COM10 and LPT0 are not device names, since those need a single digit from 1 to 9;
  // "C:\x\..\a.txt" passes because '..' is allowed in an absolute name.
  for (std::string name : {"texts\\a.txt", "texts/a.txt", "CONSOLE.txt", "COM10", "LPT0.txt",
                           "a..b.txt", "...a", "C:\\a.txt", "c:/a.txt", "\\a.txt", "/a.txt",
                           "\\\\server\\share\\a.txt", "C:\\x\\..\\a.txt"}) {
    Error err;
    EXPECT_TRUE(CheckInputName(name, &err)) << name;
  }
  // Both separators count: "OutData/texts" is 13 bytes.
  EXPECT_EQ(DirectoryPartSize("OutData/texts\\a.txt"), 13u);
  EXPECT_EQ(DirectoryPartSize("OutData/a.txt"), 7u);
}

// The separator before the leaf is used again, so "C:\x/a.txt" keeps a slash on both sides of
// OutData.
TEST(WindowsInputName, AbsoluteNamesGoBesideTheInput) {
  struct Case {
    std::string name, out_data, path;
  } cases[] = {
      {"texts\\a.txt", "OutData", "OutData/texts\\a.txt"},
      {"C:\\x\\a.txt", "C:\\x\\OutData", "C:\\x\\OutData\\a.txt"},
      {"C:\\a.txt", "C:\\OutData", "C:\\OutData\\a.txt"},
      {"d:/x/a.txt", "d:/x/OutData", "d:/x/OutData/a.txt"},
      {"\\a.txt", "\\OutData", "\\OutData\\a.txt"},
      {"\\\\server\\share\\a.txt", "\\\\server\\share\\OutData",
       "\\\\server\\share\\OutData\\a.txt"},
      {"C:\\x/a.txt", "C:\\x/OutData", "C:\\x/OutData/a.txt"},
  };
  for (const auto& c : cases) {
    OutputPlace place = PlaceOutput(c.name);
    EXPECT_EQ(place.out_data, c.out_data) << c.name;
    EXPECT_EQ(place.path, c.path) << c.name;
  }
}

TEST(WindowsInputName, NamesAreUtf8) {
  // 恋 (E6 81 8B) ends in a byte that the Japanese code page reads as the
  // first half of a character: the separator after it stays one.
  const std::string koi = "\xE6\x81\x8B", so = "\xE3\x82\xBD";
  Error err;
  EXPECT_FALSE(CheckInputName(koi + "\\..\\a.txt", &err));
  EXPECT_FALSE(CheckInputName(koi + "\\CON", &err));
  EXPECT_FALSE(CheckInputName(so + ":stream", &err));
  EXPECT_TRUE(CheckInputName(koi + "\\" + so + ".txt", &err));
  // "OutData/" is 8 bytes and the character 3 more, so the folder part ends at 11, before the
  // backslash.
  EXPECT_EQ(DirectoryPartSize("OutData/" + koi + "\\a.txt"), 11u);
  EXPECT_EQ(DirectoryPartSize("OutData/" + so + ".txt"), 7u);
  EXPECT_EQ(PlaceOutput("C:\\" + koi + "\\a.txt").path, "C:\\" + koi + "\\OutData\\a.txt");
}

}  // namespace
