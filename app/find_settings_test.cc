/*
 * Checks SettingsCandidates against a fixed current folder for each platform, so no file system is
 * read. Each case lists the settings-file names an input folder yields, nearest first.
 */
#include "app/find_settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(FindSettings, CandidatesFromTheInputsFolderUpToTheRoot) {
  struct Case {
    std::string folder;
    std::vector<std::string> candidates;
  };
#ifdef _WIN32
  const std::string current = "C:\\work";
  const Case cases[] = {
      {"", {"paraindent.toml", "C:\\paraindent.toml"}},
      {"novel\\part1",
       {"novel\\part1\\paraindent.toml", "novel\\paraindent.toml", "paraindent.toml",
        "C:\\paraindent.toml"}},
      {"C:\\novel\\part1",
       {"C:\\novel\\part1\\paraindent.toml", "C:\\novel\\paraindent.toml", "C:\\paraindent.toml"}},
      {"\\\\server\\share\\novel",
       {"\\\\server\\share\\novel\\paraindent.toml", "\\\\server\\share\\paraindent.toml"}},
  };
#else
  const std::string current = "/home/me/work";
  const Case cases[] = {
      {"",
       {"paraindent.toml", "/home/me/paraindent.toml", "/home/paraindent.toml",
        "/paraindent.toml"}},
      {"novel/part1",
       {"novel/part1/paraindent.toml", "novel/paraindent.toml", "paraindent.toml",
        "/home/me/paraindent.toml", "/home/paraindent.toml", "/paraindent.toml"}},
      {"./novel/",
       {"./novel/paraindent.toml", "paraindent.toml", "/home/me/paraindent.toml",
        "/home/paraindent.toml", "/paraindent.toml"}},
      // Absolute: above itself only. A '..' part takes the part before it away.
      {"/data/novel", {"/data/novel/paraindent.toml", "/data/paraindent.toml", "/paraindent.toml"}},
      {"/data/x/../novel",
       {"/data/novel/paraindent.toml", "/data/paraindent.toml", "/paraindent.toml"}},
      {"../novel",
       {"/home/me/novel/paraindent.toml", "/home/me/paraindent.toml", "/home/paraindent.toml",
        "/paraindent.toml"}},
  };
#endif
  // For "novel/part1" the list starts with the folder's own file, then its parent's, then the bare
  // name, which stands for the current folder. Next come the current folder's parents, /home/me,
  // /home and /, because AddFoldersUp leaves out /home/me/work, which the bare name already
  // covers. "../novel" is joined to the current folder and cleaned, giving /home/me/novel.
  for (const auto& c : cases)
    EXPECT_EQ(SettingsCandidates(c.folder, current), c.candidates) << c.folder;
}

}  // namespace
