// Names as Windows holds them, in UTF-16: characters no ANSI code page has,
// look-alikes that a code page would merge, wildcards left to the program,
// and messages shown in the console's code page.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"

namespace {

std::string U8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

class UnicodeNames : public Paraindent {
 protected:
  fs::path PathOf(const std::string& utf8) {
    return dir_.path() / fs::path(std::u8string(utf8.begin(), utf8.end()));
  }
  // std::filesystem's narrow strings are in the ANSI code page on Windows:
  // every name goes through its UTF-8 form instead.
  void PutU8(const std::string& name, const std::string& bytes) {
    std::ofstream out(PathOf(name), std::ios::binary);
    out << bytes;
    out.close();
    ASSERT_TRUE(out) << "cannot write " << name;
  }
  std::string GetU8(const std::string& name) {
    std::ifstream in(PathOf(name), std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool ExistsU8(const std::string& name) { return fs::exists(PathOf(name)); }
  std::string TreeU8() {
    std::string tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      const std::u8string name = entry.path().lexically_relative(dir_.path()).generic_u8string();
      tree += std::string(name.begin(), name.end()) + (entry.is_directory() ? "/" : "") + "\n";
    }
    return tree;
  }
};

TEST_F(UnicodeNames, TheFileNamedIsTheFileFormatted) {
  // The ANSI code page has no é: taken in it, café.txt named cafe.txt.
  PutU8(U8(u8"café.txt"), "caf\x82\xA0\n");
  PutU8("cafe.txt", "cafe\n");
  RunResult run = Run({U8(u8"café.txt")});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(GetU8(U8(u8"OutData/café.txt")), IndentBytes + "caf\x82\xA0\r\n");
  EXPECT_FALSE(ExistsU8("OutData/cafe.txt"));
}

TEST_F(UnicodeNames, NamesNoCodePageHolds) {
  fs::create_directories(PathOf(U8(u8"OutData/한국")));
  fs::create_directories(PathOf(U8(u8"한국")));
  for (std::string name : {U8(u8"恋♡.txt"), U8(u8"𠮷野家.txt"), U8(u8"한국.txt"),
                           U8(u8"한국\\恋♡.txt"), U8(u8"한국/𠮷野家.txt")}) {
    PutU8(name, "\x82\xA0\n");
    RunResult run = Run({name});
    EXPECT_EQ(run.exit_status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(GetU8("OutData/" + name), IndentBytes + "\x82\xA0\r\n") << name;
  }
}

TEST_F(UnicodeNames, AWildcardStandsForEveryMatchingFile) {
  fs::create_directories(PathOf("texts"));
  fs::create_directories(PathOf("OutData/texts"));
  fs::create_directories(PathOf("folder.txt"));
  for (std::string name : std::initializer_list<std::string>{
           "a.txt", "B.TXT", U8(u8"恋♡.txt"), "notes.md", "texts/x.txt", "texts/xy.txt"}) {
    PutU8(name, "\x82\xA0\n");
  }
  RunResult run = Run({"*.txt", "texts\\?.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (std::string name :
       std::initializer_list<std::string>{"a.txt", "B.TXT", U8(u8"恋♡.txt"), "texts/x.txt"}) {
    EXPECT_EQ(GetU8("OutData/" + name), IndentBytes + "\x82\xA0\r\n") << name;
  }
  EXPECT_FALSE(ExistsU8("OutData/notes.md"));
  EXPECT_FALSE(ExistsU8("OutData/texts/xy.txt"));
  EXPECT_FALSE(ExistsU8("OutData/folder.txt"));
}

TEST_F(UnicodeNames, MatchesAreFormattedInTheOrderOfTheirNames) {
  // Each output is a folder, so each match fails with a message of its own.
  for (std::string name : {"c.txt", "A.txt", "b.txt"}) {
    PutU8(name, "x\n");
    fs::create_directories(PathOf("OutData/" + name));
  }
  RunResult run = Run({"*.txt"});
  EXPECT_EQ(run.exit_status, 1);
  const std::size_t a = run.err.find("A.txt"), b = run.err.find("b.txt"), c = run.err.find("c.txt");
  ASSERT_NE(c, std::string::npos) << run.err;
  EXPECT_LT(a, b) << run.err;
  EXPECT_LT(b, c) << run.err;
}

TEST_F(UnicodeNames, APatternThatMatchesNothingIsAFileError) {
  PutU8("a.txt", "x\n");
  fs::create_directories(PathOf("b.md"));  // a folder: patterns stand for files only
  const std::string before = TreeU8();
  for (std::string pattern : {"*.md", "b.md\\*.txt", "b*"}) {
    ExpectFailure(Run({pattern}), 1, "paraindent: " + pattern + ": no file matches\n");
    EXPECT_EQ(TreeU8(), before) << pattern;
  }
}

TEST_F(UnicodeNames, APatternWhoseFolderDoesNotExistSaysSo) {
  // Not "no file matches", which would send the user looking for files: the
  // folder is named as the pattern writes it, so that a mistyped one shows.
  fs::create_directories(PathOf("texts"));
  PutU8("a.txt", "\x82\xA0x\n");
  const std::string before = TreeU8();
  struct Case {
    std::string pattern, folder;
  } cases[] = {
      {U8(u8"無い\\*.txt"), U8(u8"無い")},
      {"texts\\none\\*.txt", "texts\\none"},
      {"none/sub/?.txt", "none/sub"},
  };
  for (const auto& c : cases) {
    ExpectFailure(Run({c.pattern}), 1,
                  AsShownInMessages("paraindent: " + c.pattern + ": the folder '" + c.folder +
                                    "' does not exist\n"));
    EXPECT_EQ(TreeU8(), before) << c.pattern;
  }
  // A file error, as a pattern that matches nothing is: the other names are
  // still formatted.
  RunOptions options = Options({U8(u8"無い\\*.txt"), "a.txt"});
  options.language = "ja_JP.UTF-8";
  ExpectFailure(
      RunProgram(options), 1,
      AsShownInMessages(U8(u8"paraindent: 無い\\*.txt: 「無い」というフォルダーはありません\n")));
  EXPECT_EQ(GetU8("OutData/a.txt"), IndentBytes + "\x82\xA0x\r\n");
}

TEST_F(UnicodeNames, ADrivePathIsFormattedBesideItsFile) {
  // As Explorer passes a dropped file: the whole path, from another folder.
  fs::create_directories(PathOf("work"));
  fs::create_directories(PathOf(U8(u8"草稿")));
  PutU8(U8(u8"草稿/恋♡.txt"), "\x82\xA0\n");
  PutU8(U8(u8"草稿/b.txt"),
        "\x82\xA0"
        "b\n");
  const std::u8string folder = (dir_.path() / u8"草稿").u8string();
  const std::string drafts(folder.begin(), folder.end());
  ASSERT_EQ(drafts.substr(1, 2), ":\\") << drafts;
  RunOptions options = Options({drafts + U8(u8"\\恋♡.txt"), drafts + "\\b*.txt"});
  options.directory = PathOf("work").string();
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(GetU8(U8(u8"草稿/OutData/恋♡.txt")), IndentBytes + "\x82\xA0\r\n");
  EXPECT_EQ(GetU8(U8(u8"草稿/OutData/b.txt")), IndentBytes +
                                                   "\x82\xA0"
                                                   "b\r\n");
  EXPECT_TRUE(fs::is_empty(PathOf("work")));
}

TEST_F(UnicodeNames, MessagesAreInTheConsoleCodePage) {
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetACP();
  // é as that page writes it; a page without it shows '?', never the
  // look-alike 'e', which would name another file.
  std::string cafe;
  switch (page) {
    case 65001:
      cafe = U8(u8"café");
      break;
    case 1252:
      cafe = "caf\xe9";
      break;
    case 932:
      cafe = "caf?";
      break;
    default:
      GTEST_SKIP() << "no expectation for code page " << page;
  }
  PutU8("cafe-missing.txt", "x\n");
  ExpectFailureStartingWith(Run({U8(u8"café-missing.txt")}), 1,
                            "paraindent: " + cafe + "-missing.txt: ");
}

TEST_F(UnicodeNames, ShiftJisNamesReachTheProgramAsUnicode) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page (932); this is " << GetACP();
  // Made as a Shift_JIS program makes them: 表.txt, and a.txt in the folder
  // ソ, whose characters both end in the byte of a backslash (95 5C, 83 5C).
  const std::string here = dir_.path().string() + "\\";
  ASSERT_TRUE(CreateDirectoryA((here + "\x83\x5C").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((here + "OutData").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((here + "OutData\\\x83\x5C").c_str(), nullptr));
  for (std::string name : {"\x95\x5C.txt", "\x83\x5C\\a.txt"}) {
    HANDLE file = CreateFileA((here + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    WriteFile(file, "\x82\xA0\n", 3, &written, nullptr);
    CloseHandle(file);
  }
  for (std::string name : {U8(u8"表.txt"), U8(u8"ソ\\a.txt")}) {
    RunResult run = Run({name});
    EXPECT_EQ(run.exit_status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(GetU8("OutData/" + name), IndentBytes + "\x82\xA0\r\n") << name;
  }
}

}  // namespace
