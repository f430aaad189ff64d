/*
 * Checks the input-name rules with table-driven cases: which names CheckInputName accepts, how
 * DirectoryPartSize measures a directory part, and where PlaceOutput puts each copy, in an OutData
 * folder beside the name's own directory.
 */
#include "app/input_name.h"

#include <string>

#include <gtest/gtest.h>

namespace {

#ifdef _WIN32
// Fixed at compile time, so the cases whose answer differs by platform can use it in the table.
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

TEST(InputName, PortableRules) {
  struct Case {
    std::string name;
    bool usable;
  } cases[] = {
      {"a.txt", true},
      {"texts/a.txt", true},
      {"./a.txt", true},
      {"..a.txt", true},
      // Windows drops a last dot, and would open another file.
      {"a..", !OnWindows},
      {"texts/...", !OnWindows},
      {"-x", true},
      {"/a.txt", true},
      {"/home/me/../a.txt", true},
      {"", false},
      {"..", false},
      {"../a.txt", false},
      {"texts/../a.txt", false},
      {"texts/..", false},
      {"texts/../../a.txt", false},
      {std::string(MaxInputNameSize, 'a'), true},
      {std::string(MaxInputNameSize + 1, 'a'), false},
  };
  for (const auto& c : cases) {
    Error err;
    // The returned verdict and the fault left in err must agree with the table: a usable name
    // leaves Fault::kNone, and a rejected one sets another fault.
    EXPECT_EQ(CheckInputName(c.name, &err), c.usable) << "'" << c.name << "'";
    EXPECT_EQ(err.fault == Fault::kNone, c.usable) << "'" << c.name << "'";
  }
}

TEST(InputName, DirectoryPart) {
  // The size runs up to the last slash but not including it: "OutData/a.txt" gives 7, the length
  // of "OutData", and a name with no slash gives 0.
  EXPECT_EQ(DirectoryPartSize("OutData/a.txt"), 7u);
  EXPECT_EQ(DirectoryPartSize("OutData/texts/a.txt"), 13u);
  EXPECT_EQ(DirectoryPartSize("a.txt"), 0u);
}

TEST(InputName, WhereTheOutputGoes) {
  struct Case {
    std::string name, out_data, path;
  } cases[] = {
      {"a.txt", "OutData", "OutData/a.txt"},
      {"texts/a.txt", "OutData", "OutData/texts/a.txt"},
      {"./a.txt", "OutData", "OutData/a.txt"},
      {".//./a.txt", "OutData", "OutData/a.txt"},
      {"texts/./a.txt", "OutData", "OutData/texts/a.txt"},
      {"texts//a.txt", "OutData", "OutData/texts/a.txt"},
      {"./.a.txt", "OutData", "OutData/.a.txt"},
      {"/home/me/a.txt", "/home/me/OutData", "/home/me/OutData/a.txt"},
      {"/a.txt", "/OutData", "/OutData/a.txt"},
      {"/home/me/../a.txt", "/home/me/../OutData", "/home/me/../OutData/a.txt"},
      {"//srv/a", "//srv/OutData", "//srv/OutData/a"},
  };
  for (const auto& c : cases) {
    // Dot parts and doubled slashes are dropped from a relative name, while an absolute directory
    // part, even one holding "..", is kept as written before OutData.
    OutputPlace place = PlaceOutput(c.name);
    EXPECT_EQ(place.out_data, c.out_data) << c.name;
    EXPECT_EQ(place.path, c.path) << c.name;
    // The folder and the name in it make up the path.
    EXPECT_EQ(place.folder + "/" + place.name, place.path) << c.name;
  }
}

}  // namespace
