/*
 * Checks, through SetSetting and SettingText, which layout and length texts are taken, and that a
 * taken one is shown back unchanged. A refused one must report the fault of its own setting and
 * leave both settings at their defaults. A second test traces JudgeLength over open, closed and
 * half-open lengths.
 */
#include "format/page_layout.h"

#include <string>

#include <gtest/gtest.h>

#include "format/settings.h"

namespace {

TEST(PageLayout, TheLayoutsAndLengthsTakenAndRefused) {
  // Each case pairs a setting with a text, whether it is taken, and the text shown back; 10x60 and
  // 60x10 are taken and 9x20 and 20x61 refused, so Fewest and Most are themselves allowed.
  const struct {
    Setting setting;
    std::string value;
    bool taken;
    std::string as_shown;  // as --show-settings gives it back
  } cases[] = {
      {Setting::kLayout, "20x20", true, "20x20"},
      {Setting::kLayout, "42x34", true, "42x34"},
      {Setting::kLayout, "30x40", true, "30x40"},
      {Setting::kLayout, "10x60", true, "10x60"},  // the bounds
      {Setting::kLayout, "60x10", true, "60x10"},
      {Setting::kLayout, "9x20", false, ""},
      {Setting::kLayout, "20x61", false, ""},
      {Setting::kLayout, "42X34", false, ""},      // another case
      {Setting::kLayout, "４２x３４", false, ""},  // another width
      {Setting::kLayout, "42×34", false, ""},
      {Setting::kLayout, "042x34", false, ""},
      {Setting::kLayout, "+42x34", false, ""},
      {Setting::kLayout, "42x34 ", false, ""},
      {Setting::kLayout, "42x", false, ""},
      {Setting::kLayout, "", false, ""},
      {Setting::kLength, "80-120", true, "80-120"},
      {Setting::kLength, "-100", true, "-100"},
      {Setting::kLength, "80-", true, "80-"},
      {Setting::kLength, "0-5", true, "0-5"},
      {Setting::kLength, "", true, ""},  // no length
      {Setting::kLength, "-", false, ""},
      {Setting::kLength, "100", false, ""},
      {Setting::kLength, "120-80", false, ""},
      {Setting::kLength, "８０-１２０", false, ""},
      {Setting::kLength, "80–120", false, ""},  // an en dash
      {Setting::kLength, "80 - 120", false, ""},
      {Setting::kLength, "-1-2", false, ""},
  };
  for (const auto& c : cases) {
    // Fresh settings for each case, so a refused value can be checked against the defaults.
    Settings settings;
    Error err;
    EXPECT_EQ(SetSetting(c.setting, c.value, &settings, &err), c.taken) << c.value;
    if (c.taken) {
      EXPECT_EQ(SettingText(settings, c.setting), c.as_shown);
    } else {
      EXPECT_EQ(err.fault, c.setting == Setting::kLayout ? Fault::kBadLayout : Fault::kBadLength);
      EXPECT_EQ(settings.layout, PageLayout());  // left as it was
      EXPECT_EQ(settings.length, PageLength());
    }
  }
}

TEST(PageLayout, WhereAManuscriptStandsAgainstALength) {
  using Kind = LengthVerdict::Kind;
  // Both bounds count as within: with 80-120, 123 is over by 3 and 75 under by 5, and an empty
  // length gives kNone whatever the pages.
  const struct {
    const char* length;
    std::uint64_t pages;
    Kind kind;
    std::uint64_t by;
  } cases[] = {
      {"", 500, Kind::kNone, 0},         {"80-120", 80, Kind::kWithin, 0},
      {"80-120", 120, Kind::kWithin, 0}, {"80-120", 123, Kind::kOver, 3},
      {"80-120", 75, Kind::kUnder, 5},   {"-100", 0, Kind::kWithin, 0},
      {"-100", 101, Kind::kOver, 1},     {"80-", 1000, Kind::kWithin, 0},
      {"80-", 79, Kind::kUnder, 1},
  };
  for (const auto& c : cases) {
    // Every length in the table is one ParsePageLength takes, so its result is used without a
    // check.
    const LengthVerdict verdict = JudgeLength(c.pages, *ParsePageLength(c.length));
    EXPECT_EQ(verdict.kind, c.kind) << c.length << " " << c.pages;
    EXPECT_EQ(verdict.by, c.by) << c.length << " " << c.pages;
  }
}

}  // namespace
