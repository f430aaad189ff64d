// Runs the built program in a fresh directory and checks what it wrote, what
// it printed and how it ended.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"
#include "tests/encode.h"
#include "tests/manuscript.h"
#include "tests/reference_format.h"

namespace {

TEST_F(Paraindent, FormatsTheRoadOfOneFile) {
  // A dialogue line, an empty line and a narrative line, CR LF.
  EXPECT_EQ(Format("\x81\x75\x82\xA0\x81\x76\r\n\r\n\x82\xA0\x82\xA2\r\n"),
            "\x81\x75\x82\xA0\x81\x76\r\n" + IndentBytes + "\x82\xA0\x82\xA2\r\n");
  EXPECT_EQ(Tree(), "OutData/\nOutData/a.txt (16)\na.txt (16)\n");
  // A first copy takes the input's permissions.
  EXPECT_EQ(fs::status(dir_.path() / "OutData/a.txt").permissions(),
            fs::status(dir_.path() / "a.txt").permissions());
}

TEST_F(Paraindent, WholeFiles) {
  // ASCII alone is Shift_JIS, and said to be: nothing else tells.
  const std::string ascii =
      "paraindent: a.txt: warning: the text holds no Japanese to judge its encoding by; formatted "
      "as Shift_JIS (name another with --encoding)\n";
  struct Case {
    std::string input, output;
    std::string err = "";
  } cases[] = {
      {"", ""},
      {"\r\n\n\r\n\n", ""},
      {"one\n\n\ntwo\n", IndentBytes + "one\r\n" + IndentBytes + "two\r\n", ascii},
      {"one\r\ntwo", IndentBytes + "one\r\n" + IndentBytes + "two", ascii},
      // The old end of a file: nothing to say of it.
      {"a\n\x1A", IndentBytes + "a\r\n", ascii},
      {"a\n\x1A\x1A\x1A", IndentBytes + "a\r\n", ascii},
      {"a\r\r\n", IndentBytes + "a\r\r\n", ascii},
      {"a\rb\n", IndentBytes + "a\rb\r\n", ascii},
      {"\xEF\xBB\xBF"
       "a\n",
       "\xEF\xBB\xBF\xE3\x80\x80"
       "a\r\n"},  // the mark says UTF-8
      {"\x81\x40\x81\x40x\n  \n", "\x81\x40\x81\x40x\r\n" + IndentBytes + "  \r\n"},
      // A CR alone ends lines where the text's first 64 KiB hold no LF.
      {"a\rb\r\r\x81\x75"
       "c\r",
       IndentBytes + "a\r\n" + IndentBytes +
           "b\r\n\x81\x75"
           "c\r\n"},
      // A NUL past the first 64 KiB passes through.
      {std::string(65536, 'x') + std::string("\n\0a\n", 4),
       IndentBytes + std::string(65536, 'x') + "\r\n" + IndentBytes + std::string("\0a\r\n", 4),
       ascii},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.input, c.err), c.output) << "input of " << c.input.size() << " bytes";
  }
}

TEST_F(Paraindent, LongLinesAreOneParagraphEach) {
  // Lengths at and around the piece size, and one that puts the head of a
  // corner bracket exactly where a second piece would start.
  for (std::size_t length : {1022, 1023, 1024, 2046, 2500, 70000}) {
    std::string line;
    while (line.size() < length) line += "\x88\x9F";  // a kanji, two bytes
    line.resize(length);
    std::string input = line + "\r\n" + line + "\n\x81\x75" + line + "\r\n" + "z";
    std::string output = Format(input);
    EXPECT_EQ(output, ReferenceFormat(input)) << "line of " << length << " bytes";
    EXPECT_EQ(output.substr(0, 2 + length + 2), IndentBytes + line + "\r\n");
  }
  std::string tricky = std::string(1023, 'x') + "\x81\x75" + std::string(1021, 'y') + "\n\n";
  EXPECT_EQ(Format(tricky), IndentBytes + tricky.substr(0, tricky.size() - 2) + "\r\n");
}

TEST_F(Paraindent, AManuscriptOfMoreThanAMegabyte) {
  std::string input;
  AppendManuscript(3 << 20, 7, &input);
  std::string output = Format(input);
  EXPECT_EQ(output, ReferenceFormat(input));
  EXPECT_EQ(output.find("\r\n\r\n"), std::string::npos);
}

TEST_F(Paraindent, EachEncodingNotepadSavesIn) {
  // ANSI (Shift_JIS on a Japanese system), UTF-8, UTF-8 with a mark, UTF-16
  // LE and BE, each with its mark: formatted in the encoding it came in.
  const std::u16string input = u"「あ」\r\n\r\n漢あ\r\n　あ\n\n（あ）\r\n";
  const std::u16string output = u"「あ」\r\n　漢あ\r\n　あ\r\n（あ）\r\n";
  struct Case {
    Encoding encoding;
    std::string mark;
  } cases[] = {
      {Encoding::kShiftJis, ""},         {Encoding::kUtf8, ""},
      {Encoding::kUtf8, "\xEF\xBB\xBF"}, {Encoding::kUtf16Le, "\xFF\xFE"},
      {Encoding::kUtf16Be, "\xFE\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.mark + Encode(input, c.encoding)), c.mark + Encode(output, c.encoding))
        << TableOf(c.encoding).name << (c.mark.empty() ? "" : " with its mark");
  }
}

TEST_F(Paraindent, MarksAloneAndTheEndsOfUtf16Text) {
  const std::string le = "\xFF\xFE", be = "\xFE\xFF", utf8 = "\xEF\xBB\xBF";
  struct Case {
    std::string input, output;
  } cases[] = {
      {le, le},  // a mark alone stays a mark alone
      {be, be},
      {utf8, utf8},
      {utf8 + "\r\n\r\n", utf8},
      {le + std::string("a\0\x1A\0", 4), le + std::string("\x00\x30"
                                                          "a\0",
                                                          4)},
      // A CR unit alone ends the line where no LF unit is.
      {be + std::string("\0a\0\r", 4), be + std::string("\x30\x00\0a\0\r\0\n", 8)},
      {be + std::string("\0\r\0\r\0\n", 6), be + std::string("\x30\x00\0\r\0\r\0\n", 8)},
      {le + std::string("\n\0\n\0", 4), le},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.input), c.output) << "input of " << c.input.size() << " bytes";
  }
}

TEST_F(Paraindent, AManuscriptOfMoreThanAMegabyteInEachEncoding) {
  struct Case {
    Encoding encoding;
    std::string mark;
  } cases[] = {
      {Encoding::kUtf8, ""},
      {Encoding::kUtf8, "\xEF\xBB\xBF"},
      {Encoding::kUtf16Le, "\xFF\xFE"},
      {Encoding::kUtf16Be, "\xFE\xFF"},
  };
  for (const auto& c : cases) {
    std::string input = c.mark;
    AppendManuscript(3 << 19, 11, &input, c.encoding, Shape::kDialogue);
    const std::string output = Format(input);
    EXPECT_EQ(output, ReferenceFormat(input)) << TableOf(c.encoding).name;
    // No empty line is left: no CR LF right after another.
    const std::string crlf = Encode(u"\r\n", c.encoding);
    EXPECT_EQ(output.find(crlf + crlf), std::string::npos) << TableOf(c.encoding).name;
    EXPECT_EQ(output.compare(0, c.mark.size(), c.mark), 0);
  }
}

TEST_F(Paraindent, RandomBytes) {
  // Few distinct bytes, so that line ends, end marks, NULs and marks come
  // often: the program writes what the plain formatter writes, or refuses
  // what it refuses.
  const char alphabet[] = {'\r', '\n', '\x1A', '\x81', '\x40', '\x75', '\0', 'a'};
  std::uint32_t state = 12345;
  for (int round = 0; round < 20; ++round) {
    std::string input;
    std::size_t size = round * 997 % 9000;
    for (std::size_t i = 0; i < size; ++i) {
      state = state * 1103515245u + 12345u;
      // Fewer 0x1A bytes and NULs than the rest, so that many files go on
      // past the first end mark and some hold no NUL at all.
      char byte = alphabet[(state >> 16) % sizeof alphabet];
      if (byte == '\x1A' && (state >> 8) % 64 != 0) byte = 'b';
      if (byte == '\0' && round % 2 == 0) byte = 'c';
      input += byte;
    }
    // And all 256 values but NUL, in long lines.
    for (int i = 0; i < 3000 && round % 4 == 0; ++i) input += static_cast<char>(1 + i * 7 % 255);
    bool refused;
    const std::string expected = ReferenceFormat(input, {}, &refused);
    Put("a.txt", input);
    RunResult run = Run({"a.txt"});
    EXPECT_EQ(run.exit_status, refused ? 1 : 0) << "round " << round << ": " << run.err;
    if (!refused) {
      EXPECT_EQ(Get("OutData/a.txt"), expected) << "round " << round;
    }
  }
}

TEST_F(Paraindent, WarningsAndRefusals) {
  const std::string le = "\xFF\xFE";
  // 「あいうえお」 and 漢字の文です。 in UTF-8
  const std::string utf8_lines[] = {
      "\xE3\x80\x8C\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x80\x8D",
      "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xAE\xE6\x96\x87\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"};
  const std::string utf8 = utf8_lines[0] + "\n" + utf8_lines[1] + "\n";
  // As Shift_JIS reads it: no line opens with its 「, 81 75.
  const std::string utf8_as_sjis =
      IndentBytes + utf8_lines[0] + "\r\n" + IndentBytes + utf8_lines[1] + "\r\n";
  const std::string NoJapanese =
      "warning: the text holds no Japanese to judge its encoding by; formatted as Shift_JIS (name "
      "another with --encoding)";
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  struct Case {
    std::string input;
    std::vector<std::string> options;
    int status;
    std::string output;  // when written
    std::string err;     // each line after "paraindent: a.txt: "
  } cases[] = {
      {"a\n\x1A"
       "b\n",
       {},
       0,
       IndentBytes + "a\r\n",
       NoJapanese + "\nwarning: the text ends at an end-of-file mark (0x1A) at byte 3; the 2 bytes "
                    "after it were left out"},
      {"\x82\xA0\n\x1A"
       "b",
       {},
       0,
       IndentBytes + "\x82\xA0\r\n",
       "warning: the text ends at an end-of-file mark (0x1A) at byte 4; the byte after it was "
       "left out"},
      {"\x1A"
       "a\n\x1A",
       {},
       0,
       "",
       "warning: the text ends at an end-of-file mark (0x1A) at byte 1; the 3 bytes after it "
       "were left out"},
      {le + std::string("a\0\x1A\0b\0", 6),
       {},
       0,
       le + std::string("\x00\x30"
                        "a\0",
                        4),
       "warning: the text ends at an end-of-file mark (0x1A) at byte 5; the 2 bytes after it "
       "were left out"},
      // A last odd byte in UTF-16 is no character: copied, and said.
      {le + std::string("a\0\r\0\n\0z", 7),
       {},
       0,
       le + std::string("\x00\x30"
                        "a\0\r\0\n\0z",
                        9),
       "warning: line 2 holds bytes that are not valid UTF-16 LE; they were copied as they are"},
      {"\xE3\x81\x82\n"
       "caf\xE9\n\xE3\x81\x82\xE3\x81\x84\n",
       {},
       0,
       "\xE3\x80\x80\xE3\x81\x82\r\n\xE3\x80\x80"
       "caf\xE9\r\n\xE3\x80\x80\xE3\x81\x82\xE3\x81\x84\r\n",
       "warning: line 2 holds bytes that are not valid UTF-8; they were copied as they are"},
      // UTF-16 without its mark, told by its line ends.
      {std::string("\x00\x30\x42\x30\n\0", 6),
       {},
       0,
       std::string("\x00\x30\x42\x30\r\0\n\0", 8),
       "warning: read as UTF-16 LE, though no byte-order mark says so; --encoding utf-16le reads "
       "it without this warning"},
      {std::string("\x00\x30\x42\x30\n\0", 6),
       {"-e", "utf-16le"},
       0,
       std::string("\x00\x30\x42\x30\r\0\n\0", 8),
       ""},
      // A short text that two encodings read about as well.
      {"\xB4\xC1\n",
       {},
       0,
       IndentBytes + "\xB4\xC1\r\n",
       "warning: read as Shift_JIS; if it is not, name its encoding with --encoding"},
      {"\xB4\xC1\n", {"-q"}, 0, IndentBytes + "\xB4\xC1\r\n", ""},
      // Only ASCII: Shift_JIS, with nothing to tell it by; line ends alone
      // have no indent to write.
      {"a\n", {}, 0, IndentBytes + "a\r\n", NoJapanese},
      {"a\n", {"-q"}, 0, IndentBytes + "a\r\n", ""},
      {"\r\n\n", {}, 0, "", ""},
      // UTF-16 with no line end and no NUL: told by its characters (アイウエオ).
      {"\xa2\x30\xa4\x30\xa6\x30\xa8\x30\xaa\x30",
       {},
       0,
       std::string("\x00\x30\xa2\x30\xa4\x30\xa6\x30\xa8\x30\xaa\x30", 12),
       "warning: read as UTF-16 LE, though no byte-order mark says so; --encoding utf-16le reads "
       "it without this warning"},
      // A named encoding the text plainly contradicts: made as named, and said.
      {utf8,
       {"-e", "shift_jis"},
       0,
       utf8_as_sjis,
       "warning: formatted as Shift_JIS, as named, but it reads as UTF-8"},
      {utf8, {"-q", "-e", "shift_jis"}, 0, utf8_as_sjis, ""},
      {"\x82\xA0\x82\xA2\x82\xA4\n",
       {"-e", "euc-jp"},
       0,
       "\xA1\xA1\x82\xA0\x82\xA2\x82\xA4\r\n",
       "warning: formatted as EUC-JP, as named, but it reads as Shift_JIS"},
      {std::string("\x00\x30\x42\x30\n\0", 6),
       {"-e", "utf-16be"},
       0,
       std::string("\x30\x00\x00\x30\x42\x30\n\0", 8),
       "warning: formatted as UTF-16 BE, as named, but it reads as UTF-16 LE"},
      // Weak evidence, or none, says nothing.
      {"\xB4\xC1\n", {"-e", "euc-jp"}, 0, "\xA1\xA1\xB4\xC1\r\n", ""},
      {"a\n",
       {"-e", "utf-8"},
       0,
       "\xE3\x80\x80"
       "a\r\n",
       ""},
      // Refused: nothing written.
      {png, {}, 1, "", "this is not a text file (it holds NUL bytes); nothing was written"},
      {"\xEF\xBB\xBF" + std::string(4000, '\0'),
       {},
       1,
       "",
       "this is not a text file (it holds NUL bytes); nothing was written"},
      {png, {"-q"}, 1, "", "this is not a text file (it holds NUL bytes); nothing was written"},
      {le + "a",
       {"-e", "euc-jp"},
       1,
       "",
       "this file opens with a UTF-16 LE byte-order mark; it cannot be read as EUC-JP"},
      {"\xEF\xBB\xBF"
       "a",
       {"-e", "sjis"},
       1,
       "",
       "this file opens with a UTF-8 byte-order mark; it cannot be read as Shift_JIS"},
      {std::string("\xFF\xFE\0\0a\0\0\0", 8),
       {"-e", "utf-16le"},
       1,
       "",
       "this is UTF-32 text; save it as UTF-8 or UTF-16 first"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_.path() / "OutData");
    Put("a.txt", c.input);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("a.txt");
    RunResult run = Run(arguments);
    EXPECT_EQ(run.exit_status, c.status) << c.err;
    std::string err;
    for (std::size_t at = 0; at < c.err.size();) {
      const std::size_t end = std::min(c.err.find('\n', at), c.err.size());
      err += "paraindent: a.txt: " + c.err.substr(at, end - at) + "\n";
      at = end + 1;
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, "");
    if (c.status == 0) {
      EXPECT_EQ(Get("OutData/a.txt"), c.output) << c.err;
    } else {
      EXPECT_FALSE(Exists("OutData")) << "a refused file creates nothing: " << c.err;
    }
  }
}

TEST_F(Paraindent, ReplacesAnEarlierOutputAndLeavesOtherFilesAlone) {
  fs::create_directory(dir_.path() / "OutData");
  Put("OutData/a.txt", "old content that is longer than the new\r\n");
  Put("OutData/other.txt", "other\r\n");
  EXPECT_EQ(Format("\x82\xA0new\n"), IndentBytes + "\x82\xA0new\r\n");
  EXPECT_EQ(Get("OutData/other.txt"), "other\r\n");
  EXPECT_EQ(Tree(), "OutData/\nOutData/a.txt (9)\nOutData/other.txt (7)\na.txt (6)\n");
}

TEST_F(Paraindent, FoldersBelowOutDataAreMadeAsNeeded) {
  fs::create_directories(dir_.path() / "texts/part1");
  Put("texts/part1/a.txt", "\x82\xA0\n");
  // An input that cannot be read makes no folder at all.
  ExpectFailureStartingWith(Run({"texts/part1/missing.txt"}), 1,
                            "paraindent: texts/part1/missing.txt: ");
  EXPECT_EQ(Tree(), "texts/\ntexts/part1/\ntexts/part1/a.txt (3)\n");
  // As mkdir -p would, below OutData only.
  RunResult run = Run({"texts/part1/a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("OutData/texts/part1/a.txt"), IndentBytes + "\x82\xA0\r\n");
  EXPECT_EQ(Tree(),
            "OutData/\nOutData/texts/\nOutData/texts/part1/\nOutData/texts/part1/a.txt (6)\n"
            "texts/\ntexts/part1/\ntexts/part1/a.txt (3)\n");
  // A file where a folder should be is said by the folder's name.
  fs::remove_all(dir_.path() / "OutData/texts");
  Put("OutData/texts", "a file");
  ExpectFailure(Run({"texts/part1/a.txt"}), 1, "paraindent: OutData/texts: Not a directory\n");
}

TEST_F(Paraindent, RefusedNamesTouchNothing) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "sub");
  const std::string before = Tree();
  const std::string parent_part =
      ": a name with a '..' part would lead out of OutData; give its full path, or run "
      "paraindent from its folder\n";
  struct Case {
    std::string name, message;
  } cases[] = {
      {"", "paraindent: the file name is empty\n"},
      {"../a.txt", "paraindent: ../a.txt" + parent_part},
      {"sub/../a.txt", "paraindent: sub/../a.txt" + parent_part},
      {"..", "paraindent: .." + parent_part},
      {std::string(1016, 'a'),
       "paraindent: " + std::string(1016, 'a') + ": name longer than 1015 bytes\n"},
  };
  for (const auto& c : cases) {
    ExpectFailure(Run({c.name}), 2, c.message);
    EXPECT_EQ(Tree(), before) << c.name;
  }
}

TEST_F(Paraindent, ANameOfExactly1015BytesWorks) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem, which makes the folders here, takes no path past 260 "
                  "characters on Windows; windows_long_paths_e2e_test.cc has the long names there";
#endif
  // One part of a name is at most 255 bytes, so the long name needs folders.
  std::string folders;
  for (int i = 0; i < 4; ++i) folders += std::string(200, static_cast<char>('a' + i)) + "/";
  std::string name = folders + std::string(1015 - folders.size(), 'f');
  ASSERT_EQ(name.size(), 1015u);
  fs::create_directories(dir_.path() / folders);
  fs::create_directories(dir_.path() / "OutData" / folders);
  Put(name, "\x82\xA0\n");
  RunResult run = Run({name});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("OutData/" + name), IndentBytes + "\x82\xA0\r\n");
}

TEST_F(Paraindent, InputsThatCannotBeReadCreateNothing) {
  fs::create_directory(dir_.path() / "folder");
  const std::string before = Tree();
  ExpectFailureStartingWith(Run({"missing.txt"}), 1, "paraindent: missing.txt: ");
  ExpectFailure(Run({"folder"}), 1, "paraindent: folder: no .txt file in this folder\n");
  ExpectFailure(Run({"folder/"}), 1, "paraindent: folder/: no .txt file in this folder\n");
  EXPECT_EQ(Tree(), before);
}

TEST_F(Paraindent, Utf32IsRefusedAndNothingIsCreated) {
  for (std::string mark : {std::string("\xFF\xFE\0\0", 4), std::string("\0\0\xFE\xFF", 4)}) {
    Put("u.txt", mark + std::string("a\0\0\0\n\0\0\0", 8));
    ExpectFailure(Run({"u.txt"}), 1,
                  "paraindent: u.txt: this is UTF-32 text; save it as UTF-8 or UTF-16 first\n");
    EXPECT_FALSE(Exists("OutData"));
  }
}

TEST_F(Paraindent, OutDataThatIsAFile) {
  Put("a.txt", "x\n");
  Put("OutData", "not a folder");
  const std::string before = Tree();
  ExpectFailure(Run({"a.txt"}), 1, "paraindent: OutData: Not a directory\n");
  EXPECT_EQ(Tree(), before);
}

TEST_F(Paraindent, TheInputIsNeverTheOutput) {
  Put("a.txt", "x\n");
  std::error_code error;
  fs::create_directory_symlink(".", dir_.path() / "OutData", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  ExpectFailure(Run({"a.txt"}), 1,
                "paraindent: OutData/a.txt: this is the input file itself; it is left as it is\n");
  EXPECT_EQ(Get("a.txt"), "x\n");
  EXPECT_EQ(Tree(), "OutData@\na.txt (2)\n");
}

TEST_F(Paraindent, AHardLinkToTheInputIsTheInput) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "OutData");
  std::error_code error;
  fs::create_hard_link(dir_.path() / "a.txt", dir_.path() / "OutData/a.txt", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  ExpectFailure(Run({"a.txt"}), 1,
                "paraindent: OutData/a.txt: this is the input file itself; it is left as it is\n");
  EXPECT_EQ(Get("a.txt"), "x\n");
  EXPECT_EQ(Get("OutData/a.txt"), "x\n");
}

TEST_F(Paraindent, ALinkAtTheOutputIsReplacedNotFollowed) {
  fs::create_directory(dir_.path() / "OutData");
  Put("elsewhere.txt", "keep\n");
  std::error_code error;
  fs::create_symlink("../elsewhere.txt", dir_.path() / "OutData/a.txt", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  EXPECT_EQ(Format("\x82\xA0x\n"), IndentBytes + "\x82\xA0x\r\n");
  EXPECT_EQ(Get("elsewhere.txt"), "keep\n");
  EXPECT_FALSE(fs::is_symlink(dir_.path() / "OutData/a.txt"));
  // A link has no permissions of its own to pass on: the copy gets a new
  // file's, and the next run replaces it as usual. So with a dangling link.
  EXPECT_EQ(fs::status(dir_.path() / "OutData/a.txt").permissions(),
            fs::status(dir_.path() / "a.txt").permissions());
  EXPECT_EQ(Format("\x82\xA0y\n"), IndentBytes + "\x82\xA0y\r\n");
  fs::remove(dir_.path() / "OutData/a.txt");
  fs::create_symlink("nowhere", dir_.path() / "OutData/a.txt");
  EXPECT_EQ(Format("\x82\xA0z\n"), IndentBytes + "\x82\xA0z\r\n");
  EXPECT_EQ(fs::status(dir_.path() / "OutData/a.txt").permissions(),
            fs::status(dir_.path() / "a.txt").permissions());
}

TEST_F(Paraindent, AnOutputThatIsAFolderIsLeftAlone) {
  fs::create_directories(dir_.path() / "OutData/a.txt");
  Put("a.txt", "x\n");
  RunResult run = Run({"a.txt"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err.rfind("paraindent: OutData/a.txt: ", 0), 0u) << run.err;
  EXPECT_EQ(Tree(), "OutData/\nOutData/a.txt/\na.txt (2)\n");
}

}  // namespace
