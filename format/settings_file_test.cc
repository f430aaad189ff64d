#include "format/settings_file.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "messages/messages.h"

namespace {

/// The settings a file's text gives, as "name=value@line" each, or its message.
std::string Parse(const std::string& text) {
  SettingsFile file;
  Error err;
  if (!ParseSettings(text, "novel/paraindent.toml", &file, &err)) return MessageLine(err);
  std::string settings;
  for (const FileSetting& setting : file.settings)
    settings += setting.name + "=" + setting.value + "@" + std::to_string(setting.line) + " ";
  return settings;
}

TEST(SettingsFile, SettingsAsAWriterWritesThem) {
  struct Case {
    std::string text, settings;
  } cases[] = {
      {"", ""},
      {"# only a comment\n\n", ""},
      {"openers = \"wide\"\nblank-lines = \"scenes\"\nscene-break = 3\n",
       "openers=wide@1 blank-lines=scenes@2 scene-break=3@3 "},
      // In the order of the lines, whatever the order of their names.
      {"line-ends = \"lf\"\r\nleading-spaces = \"normalise\"\r\nencoding = \"euc-jp\"\r\n",
       "line-ends=lf@1 leading-spaces=normalise@2 encoding=euc-jp@3 "},
      // Notepad's UTF-8 saves a byte-order mark first.
      {"\xEF\xBB\xBFopeners = \"wide―…\"  # and the dashes\n", "openers=wide―…@1 "},
      {"scene-break = \"2\"\nleading-spaces = 'normalize'\n",
       "scene-break=2@1 leading-spaces=normalize@2 "},
      {"openers = \"\"\"\n【《\"\"\"\n", "openers=【《@1 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.settings) << c.text;
}

TEST(SettingsFile, FaultsAreToldWhereTheyAreInTheProgramsOwnWords) {
  const std::string at = "paraindent: novel/paraindent.toml:";
  struct Case {
    std::string text, message;
  } cases[] = {
      {"blank = \"scenes\"\n",
       at + "1:1: unknown setting 'blank' (known: openers, blank-lines, scene-break, "
            "leading-spaces, line-ends, layout, length, encoding)\n"},
      {"openers = \"wide\"\n\n  blank-lines = \"sceens\"\n",
       at + "3:17: unknown blank-lines value 'sceens' (known: drop, scenes, keep)\n"},
      {"scene-break = 0\n", at + "1:15: scene-break must be a whole number from 1 up, not '0'\n"},
      {"scene-break = -2\n", at + "1:15: scene-break must be a whole number from 1 up, not '-2'\n"},
      {"scene-break = 2.5\n",
       at + "1:15: scene-break must be a whole number from 1 up, not '2.5'\n"},
      {"line-ends = true\n", at + "1:13: unknown line-ends value 'true' (known: crlf, lf)\n"},
      {"leading-spaces = [\"keep\"]  # a list\n",
       at + "1:18: unknown leading-spaces value '[\"keep\"]' (known: keep, normalise)\n"},
      {"openers = 3\n",
       at + "1:11: openers must be document or wide, either followed by more characters, or up "
            "to 64 characters of UTF-8 text, not '3'\n"},
      {"encoding = \"latin-1\"\n",
       at +
           "1:12: unknown encoding 'latin-1' (known: shift_jis, utf-8, utf-16, utf-16le, utf-16be, "
           "euc-jp)\n"},
      // A table is a setting of that name: unknown, or with no value it takes.
      {"[novel]\nopeners = \"wide\"\n",
       at + "1:2: unknown setting 'novel' (known: openers, blank-lines, scene-break, "
            "leading-spaces, line-ends, layout, length, encoding)\n"},
      {"[openers]\nwide = true\n",
       at + "1:1: openers must be document or wide, either followed by more characters, or up "
            "to 64 characters of UTF-8 text, not '[openers]'\n"},
      // What TOML cannot read, and a setting given twice.
      {"openers = wide\n",
       at + "1:11: cannot be read as settings: write each setting once, as name = \"value\"\n"},
      {"openers = \"wide\"\nopeners = \"document\"\n",
       at + "2:11: cannot be read as settings: write each setting once, as name = \"value\"\n"},
      // Saved in the system's encoding, Shift_JIS: its column counts characters.
      {"openers = \"\x81\x79\"\n", at + "1:12: not UTF-8 text; save the settings file as UTF-8\n"},
      {"\xEF\xBB\xBF# \xE3\x81\x82\nx = \"\xE3\x81\xFF\"\n",
       at + "2:6: not UTF-8 text; save the settings file as UTF-8\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.message) << c.text;
}

TEST(SettingsFile, TheNearestUsableFileApplies) {
  constexpr SettingsPlace N = SettingsPlace::kAbsent, U = SettingsPlace::kUsable,
                          X = SettingsPlace::kPassedOver;
  struct Case {
    std::vector<SettingsPlace> places;  // the input's folder first, the user's own last
    std::optional<std::size_t> applies;
    std::vector<std::size_t> passed_over;
  } cases[] = {
      {{}, std::nullopt, {}},
      {{N, N, N}, std::nullopt, {}},
      {{U, U}, 0, {}},
      // A folder above, whatever lies above it in turn.
      {{N, N, U, X, U}, 2, {}},
      // Files that may not be obeyed are passed over, each told of, and the
      // search goes on; past the end of the folders to the user's own.
      {{X, N, X, U}, 3, {0, 2}},
      {{X, X}, std::nullopt, {0, 1}},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> passed_over = {99};
    EXPECT_EQ(SettingsFileThatApplies(c.places, &passed_over), c.applies) << c.places.size();
    EXPECT_EQ(passed_over, c.passed_over) << c.places.size();
  }
}

TEST(SettingsFile, PlacesInAChosenFolderFromTheFileUp) {
  struct Case {
    std::string name;
    std::vector<std::string> places;
  } cases[] = {
      {"a.txt", {"paraindent.toml"}},
      {"novel/part1/a.txt",
       {"novel/part1/paraindent.toml", "novel/paraindent.toml", "paraindent.toml"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsPlacesInFolder(c.name), c.places) << c.name;
}

TEST(SettingsFile, NoPlaceIsLookedAtPastTheFileThatApplies) {
  // The program looks at a place by opening what stands there: one above the
  // file that applies must not be opened, nor told of.
  const SettingsPlace places[] = {SettingsPlace::kPassedOver, SettingsPlace::kAbsent,
                                  SettingsPlace::kUsable, SettingsPlace::kPassedOver};
  std::vector<std::size_t> asked;
  const auto applies = SettingsFileThatApplies(std::size(places), [&](std::size_t i) {
    asked.push_back(i);
    return places[i];
  });
  EXPECT_EQ(applies, 2u);
  EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
