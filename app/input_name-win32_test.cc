#include "app/input_name.h"

#include <string>

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(WindowsInputName, NamesThatCannotGoUnderOutData) {
  for (std::string name :
       {"C:a.txt", "C:x\\a.txt", "1:\\a.txt", "C:\\a.txt:stream", "\\\\?\\C:\\a.txt", "C:\\CON",
        "\\\\.\\COM1", "..\\a.txt", "sub\\..\\..\\a.txt", "sub/..\\a.txt", "a.txt:stream", "CON",
        "con.txt", "sub\\NUL.txt", "LPT1", "COM9.log", "aux ", "Prn.x.y", "sub\\com1\\a.txt"}) {
    std::string err;
    EXPECT_FALSE(CheckInputName(name, &err)) << name;
    EXPECT_EQ(err.rfind(name + ": ", 0), 0u) << err;
  }
  for (std::string name :
       {"texts\\a.txt", "texts/a.txt", "CONSOLE.txt", "COM10", "LPT0.txt", "a..b.txt", "...a",
        "C:\\a.txt", "c:/a.txt", "\\a.txt", "/a.txt", "\\\\server\\share\\a.txt",
        "C:\\x\\..\\a.txt"}) {
    std::string err;
    EXPECT_TRUE(CheckInputName(name, &err)) << name << ": " << err;
  }
  EXPECT_EQ(DirectoryPartSize("OutData/texts\\a.txt"), 13u);
  EXPECT_EQ(DirectoryPartSize("OutData/a.txt"), 7u);
}

TEST(WindowsInputName, AbsoluteNamesGoBesideTheInput) {
  struct Case {
    std::string name, directory, path;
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
    EXPECT_EQ(place.directory, c.directory) << c.name;
    EXPECT_EQ(place.path, c.path) << c.name;
  }
}

TEST(WindowsInputName, ShiftJisTrailBytesAreNoSeparators) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page (932); this is " << GetACP();
  // 表 is 95 5C and ソ is 83 5C: the second byte of each is the backslash.
  const std::string hyo = "\x95\x5C", so = "\x83\x5C";
  for (std::string name : {hyo + "..\\a.txt", so + "\\a.txt", hyo, so + ".txt", hyo + "\\" + so}) {
    std::string err;
    EXPECT_TRUE(CheckInputName(name, &err)) << err;
  }
  std::string err;
  EXPECT_FALSE(CheckInputName(so + "\\..\\..\\a.txt", &err));
  EXPECT_EQ(DirectoryPartSize("OutData/" + so + "\\a.txt"), 10u);
  EXPECT_EQ(DirectoryPartSize("OutData/" + hyo + ".txt"), 7u);
  EXPECT_EQ(DirectoryPartSize("OutData/" + hyo + "\\" + so), 10u);
  // The folder ソ on drive C: its trail byte is no separator.
  EXPECT_EQ(PlaceOutput("C:\\" + so + "\\" + hyo).path, "C:\\" + so + "\\OutData\\" + hyo);
}

}  // namespace
