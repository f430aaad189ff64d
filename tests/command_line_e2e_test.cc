// The command line as users type it: many files, absolute names, options,
// standard input and output, and names that must not upset a terminal.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"
#include "tests/encode.h"
#include "tests/manuscript.h"
#include "tests/reference_format.h"

namespace {

using Arguments = std::vector<std::string>;

/// A Shift_JIS paragraph and a line of dialogue, and what they become.
const std::string Text = "\x82\xA0\n\x81\x75\x82\xA0\x81\x76\n";
const std::string Formatted = IndentBytes + "\x82\xA0\r\n\x81\x75\x82\xA0\x81\x76\r\n";
// How Tree() shows a file of each.
const std::string TextSize = " (" + std::to_string(Text.size()) + ")\n";
const std::string FormattedSize = " (" + std::to_string(Formatted.size()) + ")\n";

class CommandLineRun : public Paraindent {
 protected:
  RunResult RunWithInput(const Arguments& arguments, const std::string& input) {
    RunOptions options = Options(arguments);
    options.standard_input = input;
    return RunProgram(options);
  }
  /// The message lines of a run, one per entry.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "the last line has no line end";
    return lines;
  }
};

TEST_F(CommandLineRun, EveryFileIsFormattedAndEachFailureIsOneLine) {
  struct Case {
    Arguments arguments;
    int status;
    std::vector<std::string> written;  // outputs under OutData, each Formatted
    std::vector<std::string> failed;   // the names that have a message, in order
  } cases[] = {
      {{"a.txt", "b.txt", "c.txt"}, 0, {"a.txt", "b.txt", "c.txt"}, {}},
      {{"a.txt", "missing.txt", "c.txt"}, 1, {"a.txt", "c.txt"}, {"missing.txt"}},
      {{"missing.txt", "folder", "b.txt"}, 1, {"b.txt"}, {"missing.txt", "folder"}},
      // The same file twice is simply written twice.
      {{"a.txt", "a.txt"}, 0, {"a.txt"}, {}},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_.path() / "OutData");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) Put(name, Text);
    fs::create_directory(dir_.path() / "folder");
    RunResult run = Run(c.arguments);
    const std::string label = c.arguments[0] + " " + c.arguments[1];
    EXPECT_EQ(run.exit_status, c.status) << label;
    EXPECT_EQ(run.out, "");
    std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), c.failed.size()) << label << ": " << run.err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind("paraindent: " + c.failed[i] + ": ", 0), 0u) << lines[i];
    }
    std::string tree = "OutData/\n";
    for (const auto& name : c.written) {
      EXPECT_EQ(Get("OutData/" + name), Formatted) << name;
      tree += "OutData/" + name + FormattedSize;
    }
    tree += "a.txt" + TextSize + "b.txt" + TextSize + "c.txt" + TextSize + "folder/\n";
    EXPECT_EQ(Tree(), tree) << label;
  }
}

TEST_F(CommandLineRun, ACommandLineThatCannotBeUsedTouchesNothing) {
  Put("a.txt", Text);
  const std::string before = Tree();
  const std::string unknown_encoding =
      "paraindent: unknown encoding 'latin-1' (known: shift_jis, utf-8, utf-16, utf-16le, utf-16be, "
      "euc-jp)\n";
  struct Case {
    Arguments arguments;
    std::string err;
  } cases[] = {
      {{}, UsageLineText},
      {{"--"}, UsageLineText},
      {{"-e", "utf-8"}, UsageLineText},
      // Checked before the first file is opened, wherever they stand.
      {{"a.txt", "-x"}, "paraindent: unknown option '-x'\n" + std::string(UsageLineText)},
      {{"a.txt", "--helpme"},
       "paraindent: unknown option '--helpme'\n" + std::string(UsageLineText)},
      {{"a.txt", "-e", "latin-1"}, unknown_encoding + UsageLineText},
      {{"a.txt", "--encoding=latin-1"}, unknown_encoding + UsageLineText},
      {{"a.txt", "-e"},
       "paraindent: option '-e' needs an encoding name (shift_jis, utf-8, utf-16, utf-16le, utf-16be, "
       "euc-jp)\n" +
           std::string(UsageLineText)},
      // Every refused name is told, and none of the good ones is written.
      {{"a.txt", "../a.txt", ""},
       "paraindent: ../a.txt: a name with a '..' part would lead out of OutData; give its full "
       "path, or run paraindent from its folder\n"
       "paraindent: the file name is empty\n"},
  };
  for (const auto& c : cases) {
    ExpectFailure(Run(c.arguments), 2, c.err);
    EXPECT_EQ(Tree(), before) << c.err;
  }
}

TEST_F(CommandLineRun, HelpAndVersion) {
  Put("a.txt", Text);
  const std::string before = Tree();
  std::vector<Arguments> help = {{"-h"}, {"--help"}, {"a.txt", "--help", "-x"}};
#ifdef _WIN32
  help.push_back({"/?"});
#endif
  for (const auto& arguments : help) {
    RunResult run = Run(arguments);
    EXPECT_EQ(run.exit_status, 0) << arguments[0];
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        run.out.rfind(
            "usage: paraindent [-q] [-j N] [-e encoding] [--setting=value ...] [--] file ...\n", 0),
        0u)
        << run.out;
    for (const char* part : {"OutData", "standard input", "-e, --encoding=NAME", "euc-jp",
                             "--version", "exit status: 0"}) {
      EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(Tree(), before) << "help formats nothing";
  }
  RunResult run = Run({"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  // The version CMake's project() gives, and nothing else.
  EXPECT_EQ(run.out, "paraindent " PARAINDENT_VERSION "\n");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '.'), 2) << run.out;
}

TEST_F(CommandLineRun, NamesThatLookLikeOptions) {
  for (const char* name : {"-x.txt", "-h", "--"}) Put(name, Text);
  struct Case {
    Arguments arguments;
    std::string output;
  } cases[] = {
      {{"--", "-x.txt"}, "OutData/-x.txt"},
      {{"./-h"}, "OutData/-h"},
      {{"--", "--"}, "OutData/--"},
  };
  for (const auto& c : cases) {
    // Each in a folder with no OutData yet, which the run creates.
    fs::remove_all(dir_.path() / "OutData");
    RunResult run = Run(c.arguments);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Get(c.output), Formatted);
  }
}

TEST_F(CommandLineRun, NamedEncodings) {
  struct Case {
    Arguments options;
    std::string input, output;
    std::string warning;  // for each file, after "paraindent: NAME: warning: "
  } cases[] = {
      {{"-e", "euc-jp"},
       Encode(u"あ\n\n「あ」\n（あ）\n『あ』\n　あ\n", Encoding::kEucJp),
       Encode(u"　あ\r\n「あ」\r\n（あ）\r\n『あ』\r\n　あ\r\n", Encoding::kEucJp),
       ""},
      // So short a text reads about as well in Shift_JIS: EUC-JP, and a word.
      {{},
       Encode(u"あ\n「あ」\n", Encoding::kEucJp),
       Encode(u"　あ\r\n「あ」\r\n", Encoding::kEucJp),
       "read as EUC-JP; if it is not, name its encoding with --encoding"},
      {{"--encoding=sjis"}, Text, Formatted, ""},
      {{"-ecp932"}, Text, Formatted, ""},
      // A mark of the very encoding named stays at the head.
      {{"--encoding=utf-8"},
       "\xEF\xBB\xBF" + Encode(u"あ\n", Encoding::kUtf8),
       "\xEF\xBB\xBF" + Encode(u"　あ\r\n", Encoding::kUtf8),
       ""},
      {{"-e", "UTF-16LE"},
       "\xFF\xFE" + Encode(u"あ\n「あ」\n", Encoding::kUtf16Le),
       "\xFF\xFE" + Encode(u"　あ\r\n「あ」\r\n", Encoding::kUtf16Le),
       ""},
      {{"--encoding", "utf-16be"},
       "\xFE\xFF" + Encode(u"漢\n", Encoding::kUtf16Be),
       "\xFE\xFF" + Encode(u"　漢\r\n", Encoding::kUtf16Be),
       ""},
      // Text with no mark at all, read as named.
      {{"-e", "utf-16be"},
       Encode(u"漢\n", Encoding::kUtf16Be),
       Encode(u"　漢\r\n", Encoding::kUtf16Be),
       ""},
  };
  for (const auto& c : cases) {
    Put("a.txt", c.input);
    Put("b.txt", c.input);
    Arguments arguments = c.options;
    arguments.insert(arguments.end(), {"a.txt", "b.txt"});
    RunResult run = Run(arguments);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, c.warning.empty() ? ""
                                         : "paraindent: a.txt: warning: " + c.warning +
                                               "\nparaindent: b.txt: warning: " + c.warning + "\n");
    // Every input of the run is read as named.
    EXPECT_EQ(Get("OutData/a.txt"), c.output) << (c.options.empty() ? "" : c.options[0]);
    EXPECT_EQ(Get("OutData/b.txt"), c.output);
  }
}

TEST_F(CommandLineRun, AbsoluteNamesAreWrittenBesideTheInput) {
  fs::create_directories(dir_.path() / "drafts");
  fs::create_directories(dir_.path() / "elsewhere/OutData");
  Put("drafts/a.txt", Text);
  Put("drafts/b.txt", Text);
  const std::string a = dir_ / "drafts/a.txt";
  RunOptions options = Options({a, "../drafts/b.txt"});
  options.directory = dir_ / "elsewhere";
  // A relative name with a '..' part is still refused, and the whole line with it.
  ExpectFailure(RunProgram(options), 2,
                "paraindent: ../drafts/b.txt: a name with a '..' part would lead out of OutData; "
                "give its full path, or run paraindent from its folder\n");
  EXPECT_EQ(Tree(), "drafts/\ndrafts/a.txt" + TextSize + "drafts/b.txt" + TextSize +
                        "elsewhere/\nelsewhere/OutData/\n");

  // OutData beside the input is created (one level), the current folder's is not used.
  options.arguments = {a, dir_ / "drafts/b.txt"};
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("drafts/OutData/a.txt"), Formatted);
  EXPECT_EQ(Get("drafts/OutData/b.txt"), Formatted);
  EXPECT_EQ(Tree(), "drafts/\ndrafts/OutData/\ndrafts/OutData/a.txt" + FormattedSize +
                        "drafts/OutData/b.txt" + FormattedSize + "drafts/a.txt" + TextSize +
                        "drafts/b.txt" + TextSize + "elsewhere/\nelsewhere/OutData/\n");
}

TEST_F(CommandLineRun, AbsoluteNamesKeepEveryGuarantee) {
  fs::create_directories(dir_.path() / "drafts");
  Put("drafts/a.txt", Text);
  const std::string a = dir_ / "drafts/a.txt";
  // A missing input creates nothing.
  ExpectFailureStartingWith(Run({dir_ / "drafts/missing.txt"}), 1,
                            "paraindent: " + (dir_ / "drafts/missing.txt") + ": ");
  // OutData beside the input that is a file, not a folder.
  Put("drafts/OutData", "a file");
  ExpectFailure(Run({a}), 1, "paraindent: " + (dir_ / "drafts/OutData") + ": Not a directory\n");
  fs::remove(dir_.path() / "drafts/OutData");
  // The same-file check: OutData a link to the input's own folder.
  std::error_code error;
  fs::create_directory_symlink(".", dir_.path() / "drafts/OutData", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  ExpectFailure(Run({a}), 1,
                "paraindent: " + (dir_ / "drafts/OutData/a.txt") +
                    ": this is the input file itself; it is left as it is\n");
  EXPECT_EQ(Get("drafts/a.txt"), Text);
  EXPECT_EQ(Tree(), "drafts/\ndrafts/OutData@\ndrafts/a.txt" + TextSize);
}

TEST_F(CommandLineRun, StandardInputToStandardOutput) {
  std::string large;
  AppendManuscript(1 << 20, 3, &large);  // more than a pipe holds, and than detection reads
  Put("a.txt", Text);
  struct Case {
    Arguments arguments;
    std::string input, output;
    std::string err = "";
  } cases[] = {
      {{"-"}, Text, Formatted},
      // CR LF stays CR LF, and a lone CR stays what it is, on every platform.
      {{"-"},
       "x\r\n\r\ny\rz\r\n",
       IndentBytes + "x\r\n" + IndentBytes + "y\rz\r\n",
       "paraindent: standard input: warning: the text holds no Japanese to judge its encoding by; "
       "formatted as Shift_JIS (name another with --encoding)\n"},
      {{"-"}, "", ""},
      {{"-"}, large, ReferenceFormat(large)},
      // Detected on the stream as on a file: UTF-8 without a mark, UTF-16 by its mark.
      {{"-"},
       Encode(u"あ\n「あ」\n", Encoding::kUtf8),
       Encode(u"　あ\r\n「あ」\r\n", Encoding::kUtf8)},
      {{"-"},
       "\xFE\xFF" + Encode(u"漢\n", Encoding::kUtf16Be),
       "\xFE\xFF" + Encode(u"　漢\r\n", Encoding::kUtf16Be)},
      {{"-e", "euc-jp", "-"},
       Encode(u"あ\n", Encoding::kEucJp),
       Encode(u"　あ\r\n", Encoding::kEucJp)},
      // Among files: they go under OutData, the stream to standard output.
      {{"a.txt", "-"}, Text, Formatted},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_.path() / "OutData");
    RunResult run = RunWithInput(c.arguments, c.input);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out_bytes == c.output) << "input of " << c.input.size() << " bytes";
    EXPECT_EQ(Exists("OutData/a.txt"), c.arguments[0] == "a.txt");
    EXPECT_FALSE(Exists("OutData/-"));
  }
}

TEST_F(CommandLineRun, StandardOutputThatFails) {
  std::string large;
  AppendManuscript(1 << 20, 5, &large);
  Put("a.txt", Text);
  struct Case {
    Arguments arguments;
    StandardOutput output;
    int status;
    std::string err;
  } cases[] = {
      // The reader went away: nothing to tell anyone, and the run ends there.
      {{"-", "a.txt"}, StandardOutput::kClosedPipe, 1, ""},
      {{"--help"}, StandardOutput::kClosedPipe, 1, ""},
      {{"-", "a.txt"},
       StandardOutput::kFull,
       1,
       "paraindent: standard output: No space left on device\n"},
      {{"--version"},
       StandardOutput::kFull,
       1,
       "paraindent: standard output: No space left on device\n"},
  };
  for (const auto& c : cases) {
    if (c.output == StandardOutput::kFull && !CanFillStandardOutput()) continue;
    fs::remove_all(dir_.path() / "OutData");
    RunOptions options = Options(c.arguments);
    options.standard_input = large;
    options.standard_output = c.output;
    RunResult run = RunProgram(options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, c.status) << c.arguments[0];
    EXPECT_EQ(run.err, c.err);
    // A full device is one failed file among others; a closed pipe ends the run.
    EXPECT_EQ(Exists("OutData/a.txt"), c.output == StandardOutput::kFull && c.arguments[0] == "-");
  }
}

TEST_F(CommandLineRun, StandardOutputThatIsTheInputFile) {
#ifdef _WIN32
  GTEST_SKIP() << "the shell's redirections are the POSIX case";
#else
  // Appending the copy to the file it reads would feed it its own output for
  // ever; the run refuses, and the other files are still written.
  std::string large;
  AppendManuscript(1 << 20, 5, &large);
  Put("s.txt", large);
  Put("a.txt", Text);
  RunOptions options = Options({"-", "a.txt"});
  options.wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < s.txt >> s.txt"};
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(
      run.err,
      "paraindent: standard output: this is the input file itself; nothing is written to it\n");
  EXPECT_EQ(Get("s.txt"), large);
  EXPECT_TRUE(Exists("OutData/a.txt"));
  // Another file, or the same one read and written elsewhere, is no matter.
  options.wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < s.txt > t.txt"};
  EXPECT_EQ(RunProgram(options).exit_status, 0);
  EXPECT_EQ(Get("t.txt"), ReferenceFormat(large));
#endif
}

TEST_F(CommandLineRun, NamesAreShownSafely) {
  struct Case {
    std::string name, shown;
  } cases[] = {
    {"two\nlines.txt", "two\\nlines.txt"},
    {"\x1b[2Jclear.txt", "\\x1b[2Jclear.txt"},
    {"tab\there\x7f.txt", "tab\\there\\x7f.txt"},
    // A C1 control in UTF-8: the one-byte CSI drives a terminal as ESC [ does.
    {"csi\xC2\x9B"
     "2J.txt",
     "csi\\xc2\\x9b2J.txt"},
#if !defined(_WIN32)
    // And as a raw byte, in a name that is not UTF-8 (a Windows name is
    // UTF-16, and reaches the program as UTF-8).
    {"csi\x9B"
     "2J.txt",
     "csi\\x9b2J.txt"},
#endif
    // Bytes of a name in the user's encoding are left as they are (表あ).
    {"\xE8\xA1\xA8\xE3\x81\x82.txt", AsShownInMessages("\xE8\xA1\xA8\xE3\x81\x82.txt")},
  };
  for (const auto& c : cases) {
    ExpectFailureStartingWith(Run({c.name}), 1, "paraindent: " + c.shown + ": ");
    ExpectFailure(Run({"-" + c.name}), 2,
                  "paraindent: unknown option '-" + c.shown + "'\n" + std::string(UsageLineText));
  }
}

}  // namespace

namespace {

TEST_F(CommandLineRun, JapaneseWhenTheUserReadsJapanese) {
  Put("a.txt", Text);
  Put("u32.txt", std::string("\xFF\xFE\0\0a\0\0\0", 8));
  Put("bin.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0", 11));
  Put("le.txt",
      "\xFF\xFE"
      "a\0");
  Put("short.txt", "\xB4\xC1\n");
  Put("cut.txt",
      "a\n\x1A"
      "b");
  fs::create_directory(dir_.path() / "folder");
  const std::string usage =
      "使い方: paraindent [-q] [-j 数] [-e 文字コード] [--設定=値 ...] [--] ファイル ...  （詳しくは paraindent --help）\n";
  struct Case {
    Arguments arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"missing.txt"}, 1, "paraindent: missing.txt: ファイルまたはフォルダーが見つかりません\n"},
      {{"folder"}, 1, "paraindent: folder: このフォルダーには .txt ファイルがありません\n"},
      {{"u32.txt"},
       1,
       "paraindent: u32.txt: UTF-32 のテキストです。UTF-8 か UTF-16 で保存し直してください\n"},
      {{"bin.txt"},
       1,
       "paraindent: bin.txt: テキストファイルではありません（NUL バイトを含んでいます）。何も書き出していません\n"},
      {{"-e", "euc-jp", "le.txt"},
       1,
       "paraindent: le.txt: このファイルは UTF-16 LE の BOM で始まっているため、EUC-JP としては読めません\n"},
      {{"short.txt"},
       0,
       "paraindent: short.txt: 警告: Shift_JIS として読みました。違う場合は --encoding で文字コードを指定してください\n"},
      {{"cut.txt"},
       0,
       "paraindent: cut.txt: 警告: テキストに日本語の文字がないため、文字コードを判断できませんでした。Shift_JIS として整形しました。違う場合は --encoding で文字コードを指定してください\n"
       "paraindent: cut.txt: 警告: 3 バイト目のファイル終端記号（0x1A）でテキストが終わっています。その後の 1 バイトは含めていません\n"},
      {{"-e", "euc-jp", "a.txt"},
       0,
       "paraindent: a.txt: 警告: 指定どおり EUC-JP として整形しましたが、内容は Shift_JIS のようです\n"},
      {{"../a.txt"},
       2,
       "paraindent: ../a.txt: 「..」を含む名前は OutData の外を指してしまいます。フルパスで指定するか、ファイルのあるフォルダーに移動して実行してください\n"},
      {{""}, 2, "paraindent: ファイル名が空です\n"},
      {{"-x"}, 2, "paraindent: -x というオプションはありません\n" + usage},
      {{"-e", "latin1", "a.txt"},
       2,
       "paraindent: latin1 という文字コードは扱えません（使えるもの: shift_jis, utf-8, utf-16, utf-16le, utf-16be, euc-jp）\n" +
           usage},
      {{"--blank-lines=sceens", "a.txt"},
       2,
       "paraindent: blank-lines に「sceens」は指定できません（使えるもの: drop, scenes, keep）\n" +
           usage},
      {{"--settings"},
       2,
       "paraindent: --settings オプションには設定ファイルの名前が必要です\n" + usage},
      {{"--line-ends"},
       2,
       "paraindent: --line-ends オプションには値が必要です（使えるもの: crlf, lf）\n" + usage},
      {{}, 2, usage},
  };
  for (const auto& c : cases) {
    RunOptions options = Options(c.arguments);
    options.language = "ja_JP.UTF-8";
    RunResult run = RunProgram(options);
    EXPECT_EQ(run.exit_status, c.status) << c.err;
    EXPECT_EQ(run.err, AsShownInMessages(c.err));
    // And in English where the locale is not Japanese, or not UTF-8.
    options.language = "ja_JP.eucJP";
    RunResult english = RunProgram(options);
    EXPECT_TRUE(std::all_of(english.err.begin(), english.err.end(), [](char byte) {
      return static_cast<unsigned char>(byte) < 0x80;
    })) << english.err;
  }
  RunOptions help = Options({"--help"});
  help.language = "ja_JP.UTF-8";
  const RunResult run = RunProgram(help);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out.rfind(AsShownInMessages("使い方: paraindent"), 0), 0u) << run.out;
  EXPECT_NE(run.out.find(AsShownInMessages("終了ステータス")), std::string::npos);
}

}  // namespace

namespace {

TEST_F(CommandLineRun, CountsAsAManuscript) {
  // 　あいう。 (5 squares, with the indent), an empty line that is removed,
  // 「え」 (3): 8 characters on 2 rows of one sheet.
  Put("a.txt",
      "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x80\x82\n\n\xE3\x80\x8C\xE3\x81\x88\xE3\x80\x8D\n");
  RunResult run = Run({"--count", "a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(
      run.out,
      "a.txt: characters 8, lines 2, paragraphs 2, manuscript pages (400 characters each) 1\n");
  EXPECT_EQ(run.err, "");
  // Standard input's copy is standard output: the figures go to standard error.
  RunOptions options = Options({"--count", "-"});
  options.standard_input = Get("a.txt");
  run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out_bytes, Get("OutData/a.txt"));
  EXPECT_EQ(run.err,
            "standard input: characters 8, lines 2, paragraphs 2, manuscript pages (400 characters "
            "each) 1\n");
  // With a file beside it, before or after, that file's figures go there too:
  // on standard output they would be written into standard input's copy.
  for (const std::vector<std::string>& files :
       {std::vector<std::string>{"-", "a.txt"}, std::vector<std::string>{"a.txt", "-"}}) {
    std::vector<std::string> arguments = {"--count"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    options = Options(arguments);
    options.standard_input = Get("a.txt");
    run = RunProgram(options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out_bytes, Get("OutData/a.txt")) << files[0];
    EXPECT_NE(run.err.find("a.txt: characters 8"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("standard input: characters 8"), std::string::npos) << run.err;
  }
  options = Options({"--count", "a.txt"});
  options.language = "ja_JP.UTF-8";
  run = RunProgram(options);
  EXPECT_EQ(run.out, AsShownInMessages("a.txt: 8 文字、2 行、2 段落、400字詰め原稿用紙で 1 枚\n"));
}

}  // namespace

namespace {

std::string Times(int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The texts the counts' unit tests count by hand, through the program: each
// line opens with 　 so that the copy adds no indent, and 41 あ after it fill
// a line of 42 exactly (3 rows of the 400-character sheet: 20, 20, 2).
TEST_F(CommandLineRun, CountsInALayoutAndAgainstALength) {
  const std::string line = "\u3000" + Times(41, "あ") + "\n";
  Put("a.txt", Times(34, line));
  Put("b.txt", Times(35, line));
  // The reading takes no square, nor does the annotation; 12 shares one, and
  // 」 hangs below the full line: still 34 columns of 42.
  Put("c.txt",
      Times(33, line) + "\u3000｜青空《あおぞら》" + Times(38, "あ") + "［＃「あ」に傍点］12」\n");
  // The copy indents the page break's line, and that square is the first
  // page's; い starts the second.
  Put("d.txt", "\u3000あ\n［＃改ページ］\n\u3000い\n");
  RunResult run =
      Run({"--count", "--layout=42x34", "--length=1-1", "a.txt", "b.txt", "c.txt", "d.txt"});
  EXPECT_EQ(run.exit_status, 3) << run.err;
  // As the console shows it on Windows: × and – in its code page.
  EXPECT_EQ(
      run.out,
      AsShownInMessages(
          "a.txt: characters 1428, lines 34, paragraphs 34, manuscript pages (400 characters "
          "each) 6, pages (42×34) 1, within the length (1–1 pages)\n"
          "b.txt: characters 1470, lines 35, paragraphs 35, manuscript pages (400 characters "
          "each) 6, pages (42×34) 2, over the length by 1 page\n"
          "c.txt: characters 1429, lines 34, paragraphs 34, manuscript pages (400 characters "
          "each) 6, pages (42×34) 1, within the length (1–1 pages)\n"
          "d.txt: characters 5, lines 3, paragraphs 3, manuscript pages (400 characters each) "
          "2, pages (42×34) 2, over the length by 1 page\n"));
  EXPECT_EQ(run.err, "");
  // Outside the length, the copy is written all the same.
  EXPECT_TRUE(Exists("OutData/b.txt"));

  // The default layout prints what it always did; a length is of its pages.
  run = Run({"--count", "--length=-5", "a.txt"});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.out,
            "a.txt: characters 1428, lines 34, paragraphs 34, manuscript pages (400 characters "
            "each) 6, over the length by 1 page\n");
  RunOptions japanese = Options({"--count", "--layout=42x34", "--length=2-", "a.txt"});
  japanese.language = "ja_JP.UTF-8";
  run = RunProgram(japanese);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.out, AsShownInMessages("a.txt: 1428 文字、34 行、34 段落、400字詰め原稿用紙で 6 "
                                       "枚、42字×34行 1枚、規定枚数に 1 枚足りません\n"));

  // From a settings file, without --count: a line on standard error, which
  // -q leaves out; the status is 3 either way.
  Put("paraindent.toml", "layout = \"42x34\"\nlength = \"-1\"\n");
  run = Run({"a.txt", "b.txt"});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            AsShownInMessages("paraindent: b.txt: over the length by 1 page (2 pages of 42×34)\n"));
  run = Run({"-q", "b.txt"});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.err, "");
  run = Run({"a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;

  // The worst status wins: a file that fails (1) over a copy outside (3),
  // and a bad value (2) over both, with nothing written.
  run = Run({"b.txt", "missing.txt"});
  EXPECT_EQ(run.exit_status, 1);
  for (const char* bad : {"--layout=42X34", "--layout=9x20", "--length=120-80"}) {
    run = Run({bad, "b.txt", "missing.txt"});
    EXPECT_EQ(run.exit_status, 2) << bad;
    EXPECT_NE(run.err.find(std::string(bad).substr(std::string(bad).find('=') + 1)),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
