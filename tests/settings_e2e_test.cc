// Settings end to end: a writer's web-novel folder formatted as its
// paraindent.toml says, in each encoding family; which settings file applies
// to which input; and a bad one refused before anything is touched.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"
#include "tests/encode.h"

namespace {

class SettingsRun : public Paraindent {
 protected:
  /// Runs with `environment` set besides the tests' own empty HOME.
  RunResult RunWith(const std::vector<std::string>& arguments,
                    std::vector<std::pair<std::string, std::string>> environment) {
    RunOptions options = Options(arguments);
    options.environment = std::move(environment);
    return RunProgram(options);
  }
  /// The first line of --show-settings for `input`: which file applies.
  std::string FileFor(const std::string& input,
                      std::vector<std::pair<std::string, std::string>> environment = {},
                      std::vector<std::string> options = {}) {
    options.push_back("--show-settings");
    options.push_back(input);
    RunResult run = RunWith(options, std::move(environment));
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return run.out.substr(0, run.out.find('\n'));
  }
  std::string Absolute(const std::string& name) { return dir_ / name; }
};

TEST_F(SettingsRun, AWebNovelFolderInEachEncodingFamily) {
  // A chapter as a web-novel writer keeps it: a heading, lines indented with
  // spaces, an annotation, a scene break of three empty lines and a mark of
  // its own, empty lines between paragraphs and at the end.
  const std::u16string chapter =
      u"\n【あ】\n\n  あ漢あ\n「あ」\n\n　　あ\n\n\n\n［＃あ］\n◇\n\t漢\n\n\n";
  // As the writer expects it: the heading, annotation and mark flush, one
  // indent on each paragraph, the scene break scene-break (2) empty lines,
  // so that a second run keeps it, and nothing else.
  const std::u16string expected =
      u"【あ】\r\n　あ漢あ\r\n「あ」\r\n　あ\r\n\r\n\r\n［＃あ］\r\n◇\r\n　漢\r\n";
  const std::string settings =
      "# A web novel\n"
      "openers = \"wide\"\n"
      "blank-lines = \"scenes\"\n"
      "leading-spaces = \"normalise\"\n";
  struct Family {
    Encoding encoding;
    std::string mark;           // the byte-order mark the files open with
    std::string encoding_line;  // in the settings file, for what is never detected
  } families[] = {
      {Encoding::kShiftJis, "", ""},
      {Encoding::kUtf8, "", ""},
      {Encoding::kUtf16Le, "\xFF\xFE", ""},
      {Encoding::kEucJp, "", "encoding = \"euc-jp\"\n"},
  };
  for (const Family& family : families) {
    const std::string name = TableOf(family.encoding).name;
    fs::remove_all(dir_.path() / "novel");
    fs::create_directories(dir_.path() / "novel/part1");
    fs::create_directories(dir_.path() / "novel/part2");
    fs::create_directories(dir_.path() / "novel/.drafts");
    fs::create_directories(dir_.path() / "novel/OutData");
    Put("novel/paraindent.toml", settings + family.encoding_line);
    const std::string input = family.mark + Encode(chapter, family.encoding);
    const std::string output = family.mark + Encode(expected, family.encoding);
    Put("novel/part1/01.txt", input);
    Put("novel/part1/02.TXT", input);
    Put("novel/part2/03.txt", input);
    // Passed over: other extensions, hidden entries, earlier copies.
    Put("novel/notes.md", "notes\n");
    Put("novel/.drafts/04.txt", input);
    Put("novel/OutData/05.txt", input);

    // Named, as typed: copies under ./OutData, in the same relative places.
    RunResult run = Run({"novel"});
    EXPECT_EQ(run.exit_status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "") << name;
    for (const char* copy : {"part1/01.txt", "part1/02.TXT", "part2/03.txt"})
      EXPECT_EQ(Get(std::string("OutData/novel/") + copy), output) << name << " " << copy;
    EXPECT_FALSE(Exists("OutData/novel/.drafts")) << name;
    EXPECT_FALSE(Exists("OutData/novel/OutData")) << name;
    EXPECT_FALSE(Exists("OutData/novel/notes.md")) << name;

    // Dropped: an absolute name, copies into the folder's own OutData.
    run = Run({Absolute("novel")});
    EXPECT_EQ(run.exit_status, 0) << name << ": " << run.err;
    for (const char* copy : {"part1/01.txt", "part1/02.TXT", "part2/03.txt"})
      EXPECT_EQ(Get(std::string("novel/OutData/") + copy), output) << name << " " << copy;
    EXPECT_EQ(Get("novel/OutData/05.txt"), input) << name;
    EXPECT_FALSE(Exists("novel/OutData/OutData")) << name;
    fs::remove_all(dir_.path() / "OutData");
  }
}

/// A settings file's name as the program shows it: with the system's own
/// separator between the folder it found and the file.
std::string Native(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

TEST_F(SettingsRun, ABadSettingsFileIsRefusedAndNothingIsTouched) {
  fs::create_directories(dir_.path() / "a");
  fs::create_directories(dir_.path() / "b");
  Put("a/1.txt", "x\n");
  Put("b/2.txt", "y\n");
  Put("b/paraindent.toml", "openers = \"wide\"\n\nblank-lines = \"sceens\"\n");
  const std::string before = Tree();
  // Every file the run will use is read first, the folder's walk's too: the
  // first input's copy is not written either.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"a/1.txt", "b/2.txt"}, {"a", "b"}}) {
    ExpectFailure(Run(arguments), 2,
                  AsShownInMessages("paraindent: " + Native("b/paraindent.toml") +
                                    ":3:15: unknown blank-lines value 'sceens' (known: drop, "
                                    "scenes, keep)\n"));
    EXPECT_EQ(Tree(), before);
  }
  ExpectFailureStartingWith(Run({"--settings", "missing.toml", "a/1.txt"}), 2,
                            "paraindent: missing.toml: ");
  EXPECT_EQ(Tree(), before);
}

TEST_F(SettingsRun, AMarkAgainstTheEncodingOfASettingsFileNamesTheFile) {
  fs::create_directories(dir_.path() / "novel");
  Put("novel/paraindent.toml", "encoding = \"euc-jp\"\n");
  Put("novel/le.txt", std::string("\xFF\xFE"
                                  "a\0\n\0",
                                  6));
  ExpectFailure(Run({"novel/le.txt"}), 1,
                AsShownInMessages("paraindent: novel/le.txt: this file opens with a UTF-16 LE "
                                  "byte-order mark; it cannot be read as EUC-JP, the encoding " +
                                  Native("novel/paraindent.toml") + ":1 names\n"));
  // Named on the command line, it is the user's own doing: no file to name.
  ExpectFailure(Run({"-e", "euc-jp", "novel/le.txt"}), 1,
                "paraindent: novel/le.txt: this file opens with a UTF-16 LE byte-order mark; it "
                "cannot be read as EUC-JP\n");
}

TEST_F(SettingsRun, ATextThatReadsAsAnotherEncodingThanASettingsFileNamesIsSaid) {
  fs::create_directories(dir_.path() / "novel");
  Put("novel/paraindent.toml", "encoding = \"euc-jp\"\n");
  Put("novel/a.txt", "\x82\xA0\x82\xA2\x82\xA4\n");  // あいう in Shift_JIS
  // Made as named (the user may know better), and the file that named it said.
  RunResult run = Run({"novel/a.txt"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(
      run.err,
      AsShownInMessages("paraindent: novel/a.txt: warning: formatted as EUC-JP, as " +
                        Native("novel/paraindent.toml") + ":1 names, but it reads as Shift_JIS\n"));
  EXPECT_EQ(Get("OutData/novel/a.txt"), "\xA1\xA1\x82\xA0\x82\xA2\x82\xA4\r\n");
  run = Run({"-e", "euc-jp", "novel/a.txt"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err,
            "paraindent: novel/a.txt: warning: formatted as EUC-JP, as named, but it reads "
            "as Shift_JIS\n");
}

TEST_F(SettingsRun, OneFileAppliesAndTheCommandLineWins) {
  fs::create_directories(dir_.path() / "novel/part1");
  fs::create_directories(dir_.path() / "home/.config/paraindent");
  fs::create_directories(dir_.path() / "config/paraindent");
  fs::create_directories(dir_.path() / "appdata/paraindent");
  Put("paraindent.toml", "blank-lines = \"keep\"\n");
  Put("novel/paraindent.toml", "openers = \"wide\"\n");
  Put("home/.config/paraindent/paraindent.toml", "");
  Put("config/paraindent/paraindent.toml", "");
  Put("appdata/paraindent/paraindent.toml", "");
  Put("mine.toml", "line-ends = \"lf\"\n");
  const std::string input = "【a】\n\nb\n";  // UTF-8
  Put("novel/part1/a.txt", input);
  Put("a.txt", input);

  // The nearest folder's file, and only it: not merged with the one above.
  EXPECT_EQ(FileFor("novel/part1/a.txt"),
            "# settings for novel/part1/a.txt: " + Native("novel/paraindent.toml"));
  EXPECT_EQ(FileFor("a.txt"), "# settings for a.txt: paraindent.toml");
  EXPECT_EQ(FileFor("-"), "# settings for standard input: paraindent.toml");
  // A folder's report shows each other settings file its files take, once,
  // under the folder that holds it; part1, with none of its own, takes the
  // folder's, and part2's is taken only by the chapters below it.
  fs::create_directories(dir_.path() / "novel/part2/ch1");
  fs::create_directories(dir_.path() / "novel/part2/ch2");
  Put("novel/part2/paraindent.toml", "blank-lines = \"keep\"\n");
  Put("novel/part2/ch1/b.txt", input);
  Put("novel/part2/ch2/c.txt", input);
  RunResult shown = Run({"--show-settings", "novel"});
  EXPECT_EQ(shown.exit_status, 0) << shown.err;
  std::vector<std::string> headings;
  for (std::size_t at = 0; (at = shown.out.find("# settings for ", at)) != std::string::npos;
       ++at) {
    headings.push_back(shown.out.substr(at, shown.out.find('\n', at) - at));
  }
  EXPECT_EQ(headings,
            (std::vector<std::string>{"# settings for novel: " + Native("novel/paraindent.toml"),
                                      "# settings for " + Native("novel/part2") + ": " +
                                          Native("novel/part2/paraindent.toml")}))
      << shown.out;
  fs::remove_all(dir_.path() / "novel/part2");
  RunResult run = Run({"novel/part1/a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Get("OutData/novel/part1/a.txt"), "【a】\r\n　b\r\n");
  // The options win over the file's settings, one by one.
  run = Run({"--blank-lines", "keep", "--openers=document", "novel/part1/a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Get("OutData/novel/part1/a.txt"), "　【a】\r\n\r\n　b\r\n");
  // The one --settings names, for every input; none with --no-settings.
  EXPECT_EQ(FileFor("novel/part1/a.txt", {}, {"--settings", "mine.toml"}),
            "# settings for novel/part1/a.txt: mine.toml");
  EXPECT_EQ(FileFor("novel/part1/a.txt", {}, {"--no-settings"}),
            "# settings for novel/part1/a.txt: no settings file");

  // With none in the folders, the user's own.
  fs::remove(dir_.path() / "paraindent.toml");
  const std::string home = Absolute("home"), config = Absolute("config"),
                    appdata = Absolute("appdata");
#ifdef _WIN32
  EXPECT_EQ(
      FileFor("a.txt", {{"APPDATA", appdata}}),
      AsShownInMessages("# settings for a.txt: " + appdata + "\\paraindent\\paraindent.toml"));
#else
  EXPECT_EQ(FileFor("a.txt", {{"XDG_CONFIG_HOME", config}, {"HOME", home}}),
            "# settings for a.txt: " + config + "/paraindent/paraindent.toml");
  // ~/.config when XDG_CONFIG_HOME is unset or empty, as the XDG base
  // directories say.
  EXPECT_EQ(FileFor("a.txt", {{"XDG_CONFIG_HOME", ""}, {"HOME", home}}),
            "# settings for a.txt: " + home + "/.config/paraindent/paraindent.toml");
#endif
  EXPECT_EQ(FileFor("a.txt"), "# settings for a.txt: no settings file");
}

TEST_F(SettingsRun, ShowSettingsSaysWhereEachCameFrom) {
  Put("paraindent.toml",
      "\xEF\xBB\xBF# Notepad's mark\nopeners = \"wide\\\"―\"\nencoding = \"SJIS\"\n");
  const std::string before = Tree();
  RunResult run = Run({"--show-settings", "--line-ends=lf", "a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, AsShownInMessages("# settings for a.txt: paraindent.toml\n"
                                       "openers = \"wide\\\"―\"             # paraindent.toml:2\n"
                                       "blank-lines = \"drop\"            # default\n"
                                       "scene-break = 2                 # default\n"
                                       "leading-spaces = \"keep\"         # default\n"
                                       "line-ends = \"lf\"                # the command line\n"
                                       "layout = \"20x20\"                # default\n"
                                       "length = \"\"                     # default\n"
                                       "marks-space = \"keep\"            # default\n"
                                       "ellipses = \"keep\"               # default\n"
                                       "dashes = \"keep\"                 # default\n"
                                       "closing-period = \"keep\"         # default\n"
                                       "halfwidth-marks = \"keep\"        # default\n"
                                       "trailing-spaces = \"keep\"        # default\n"
                                       "output-encoding = \"same\"        # default\n"
                                       "encoding = \"shift_jis\"          # paraindent.toml:3\n"));
  EXPECT_EQ(Tree(), before) << "it formats nothing";
  // A name is shown as messages show it: no byte of it drives the terminal.
  run = Run({"--show-settings", "a\x1b[31m.txt"});
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "# settings for a\\x1b[31m.txt: paraindent.toml");
}

TEST_F(SettingsRun, OutputEncodingWritesTheCopyThereOrNothingAtAll) {
  // A UTF-8 chapter for a tool that takes Shift_JIS, and one for a site that
  // takes UTF-16: each copy with that encoding's indent and mark.
  Put("a.txt", "\xE3\x81\x82\n\xE3\x80\x8C\xE3\x81\x84\xE3\x80\x8D\n");  // あ 「い」
  RunResult run = Run({"--output-encoding=shift_jis", "a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Get("OutData/a.txt"), "\x81\x40\x82\xA0\r\n\x81\x75\x82\xA2\x81\x76\r\n");
  Put("paraindent.toml", "output-encoding = \"utf-16be\"\nline-ends = \"lf\"\n");
  run = Run({"a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Get("OutData/a.txt"), std::string("\xFE\xFF\x30\x00\x30\x42\0\n\x30\x0C\x30\x44"
                                              "\x30\x0D\0\n",
                                              16));
  fs::remove(dir_ / "paraindent.toml");
  // The copy is counted in its own encoding: the same figures.
  const RunResult counted = Run({"--count", "a.txt"});
  run = Run({"--count", "--output-encoding=utf-16le", "a.txt"});
  EXPECT_EQ(run.out, counted.out);
  EXPECT_NE(run.out.find("characters 5,"), std::string::npos) << run.out;
  // Standard output takes it too.
  RunOptions piped = Options({"--output-encoding=utf-8-bom", "-"});
  piped.standard_input = "\x82\xA0\n";  // あ in Shift_JIS
  run = RunProgram(piped);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out_bytes, "\xEF\xBB\xBF\xE3\x80\x80\xE3\x81\x82\r\n");

  // A character Shift_JIS lacks, far past what the writer holds: the file
  // is refused where it is, the earlier copy kept, no temporary file left.
  std::string long_text;
  for (int line = 0; line < 20000; ++line) long_text += "\xE3\x81\x82\xE3\x81\x84\n";
  long_text += "\xE3\x81\x86\xF0\x9F\x98\x80\n";  // う😀 on line 20001
  Put("a.txt", long_text);
  const std::string earlier = Get("OutData/a.txt");
  const std::string before = Tree();
  run = Run({"--output-encoding=shift_jis", "a.txt"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            AsShownInMessages("paraindent: a.txt:20001:2: \u300C\U0001F600\u300D has no form "
                              "in Shift_JIS; nothing was written\n"));
  EXPECT_EQ(Get("OutData/a.txt"), earlier);
  EXPECT_EQ(Tree(), before);
  EXPECT_TRUE(TempFiles().empty());
  // In Japanese; and bytes that are no character, read as named.
  Put("b.txt", "\x82\xA0\n\x82\xA0\x82\n");
  RunOptions japanese = Options({"-e", "shift_jis", "--output-encoding=utf-8", "b.txt"});
  japanese.language = "ja_JP.UTF-8";
  run = RunProgram(japanese);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            AsShownInMessages("paraindent: b.txt:2:2: Shift_JIS として正しくないバイトがあるため、"
                              "ほかの文字コードでは書き出せません。何も書き出していません\n"));
  EXPECT_FALSE(Exists("OutData/b.txt"));
  // Into standard output, nothing more of the copy once it is refused.
  piped = Options({"--output-encoding=euc-jp", "-"});
  piped.standard_input = "\xE4\xB8\x86\n";  // 丆, in neither JIS X 0208 nor 0212
  run = RunProgram(piped);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, AsShownInMessages("paraindent: standard input:1:1: \u300C\u4E06\u300D has no "
                                       "form in EUC-JP; the copy on standard output stops before "
                                       "it\n"));
  // What came before the line at fault may have gone out (here it was still
  // held), never more, and the message says where the copy stops.
  piped.standard_input = "\xE3\x81\x82\n\xE4\xB8\x86\n";  // あ, then 丆
  run = RunProgram(piped);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(std::string("\xA1\xA1\xA4\xA2\r\n").substr(0, run.out_bytes.size()), run.out_bytes);
  EXPECT_EQ(run.err, AsShownInMessages("paraindent: standard input:2:1: \u300C\u4E06\u300D has no "
                                       "form in EUC-JP; the copy on standard output stops before "
                                       "it\n"));
}

}  // namespace
