#include "textio/choose_encoding.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "messages/messages.h"
#include "textio/byte_stream.h"

namespace {

/// Bytes in memory that cannot be read again from their start, as a pipe's.
class PipeSource : public MemorySource {
 public:
  using MemorySource::MemorySource;
  bool CanRewind() const override { return false; }
  bool Rewind() override { return false; }
};

struct Outcome {
  bool usable = true;
  Fault refusal = Fault::kNone;
  Detection detection;
  std::string first_line;  // the text's first line as the reader hands it out
};

/// The decision on `input`, read from a file (which can be read again) or a
/// pipe, and the first piece the reader then hands out.
Outcome Choose(const std::string& input, std::optional<NamedEncoding> named = {}, bool pipe = false,
               std::size_t read_size = TextLineReader::DefaultReadSize) {
  MemorySource file(input, read_size);
  PipeSource stream(input, read_size);
  TextLineReader reader(read_size);
  reader.Attach(pipe ? static_cast<ByteSource*>(&stream) : &file);
  Outcome outcome;
  Error err;
  outcome.usable = ChooseEncoding(&reader, named, &outcome.detection, &err);
  outcome.refusal = err.fault;
  if (!outcome.usable) return outcome;
  const unsigned char* head;
  std::size_t size;
  bool whole;
  EXPECT_TRUE(reader.Head(outcome.detection.bom_size, &head, &size, &whole, &err));
  reader.StartText(outcome.detection.bom_size, outcome.detection.encoding,
                   outcome.detection.cr_line_ends);
  LinePiece piece;
  if (reader.ReadPiece(&piece, &err) == ReadStatus::kPiece) {
    outcome.first_line.assign(reinterpret_cast<const char*>(piece.bytes), piece.size);
  }
  return outcome;
}

NamedEncoding Named(const char* label) {
  NamedEncoding named;
  EXPECT_TRUE(EncodingFromLabel(label, &named)) << label;
  return named;
}

// A few lines of Japanese, the same words in each encoding: 「あいうえお」
// and 漢字の文です。
const std::string Utf8Text =
    "\xE3\x80\x8C\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88"
    "\xE3\x81\x8A\xE3\x80\x8D\r\n\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xAE"
    "\xE6\x96\x87\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\r\n";
const std::string ShiftJisText =
    "\x81\x75\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x76\r\n"
    "\x8A\xBF\x8E\x9A\x82\xCC\x95\xB6\x82\xC5\x82\xB7\x81\x42\r\n";
const std::string EucJpText =
    "\xA1\xD6\xA4\xA2\xA4\xA4\xA4\xA6\xA4\xA8\xA4\xAA\xA1\xD7\r\n"
    "\xB4\xC1\xBB\xFA\xA4\xCE\xCA\xB8\xA4\xC7\xA4\xB9\xA1\xA3\r\n";

std::string Repeated(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

/// UTF-16 text in the other byte order.
std::string Swapped(const std::string& units) {
  std::string swapped;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2)
    swapped += std::string{units[i + 1], units[i]};
  return swapped;
}

std::string Utf16(const std::string& ascii, bool big_endian) {
  std::string out;
  for (char c : ascii) {
    out += big_endian ? '\0' : c;
    out += big_endian ? c : '\0';
  }
  return out;
}

TEST(ChooseEncoding, MarksAndNames) {
  const std::string le = "\xFF\xFE" + Utf16("a\r\n", false), be = "\xFE\xFF" + Utf16("a\r\n", true);
  const std::string bom8 = "\xEF\xBB\xBF" + Utf8Text;
  const std::string utf32 = std::string("\xFF\xFE\0\0a\0\0\0", 8);
  struct Case {
    std::string input;
    std::optional<NamedEncoding> named;
    Fault refusal;
    Encoding encoding;
    std::size_t bom_size;
  } cases[] = {
      {le, {}, Fault::kNone, Encoding::kUtf16Le, 2},
      {be, {}, Fault::kNone, Encoding::kUtf16Be, 2},
      {bom8, {}, Fault::kNone, Encoding::kUtf8, 3},
      {"\xEF\xBB\xBF", {}, Fault::kNone, Encoding::kUtf8, 3},  // a mark alone
      {le, Named("utf-16le"), Fault::kNone, Encoding::kUtf16Le, 2},
      {be, Named("utf-16"), Fault::kNone, Encoding::kUtf16Be, 2},  // the order of the mark
      {Utf16("a\n", false), Named("utf-16"), Fault::kNone, Encoding::kUtf16Le, 0},
      {bom8, Named("utf8"), Fault::kNone, Encoding::kUtf8, 3},
      {ShiftJisText, Named("euc-jp"), Fault::kNone, Encoding::kEucJp, 0},  // named wins
      // A named encoding never contradicts a mark.
      {le, Named("euc-jp"), Fault::kMarkContradicts, {}, 0},
      {le, Named("shift_jis"), Fault::kMarkContradicts, {}, 0},
      {le, Named("utf-8"), Fault::kMarkContradicts, {}, 0},
      {be, Named("utf-16le"), Fault::kMarkContradicts, {}, 0},
      {le, Named("utf-16be"), Fault::kMarkContradicts, {}, 0},
      {bom8, Named("shift_jis"), Fault::kMarkContradicts, {}, 0},
      {bom8, Named("utf-16"), Fault::kMarkContradicts, {}, 0},
      // UTF-32, named or not.
      {utf32, {}, Fault::kUtf32, {}, 0},
      {utf32, Named("utf-16le"), Fault::kUtf32, {}, 0},
      {utf32, Named("shift_jis"), Fault::kUtf32, {}, 0},
      {std::string("\0\0\xFE\xFF", 4), {}, Fault::kUtf32, {}, 0},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Choose(c.input, c.named);
    EXPECT_EQ(outcome.refusal, c.refusal) << c.input.size() << " bytes";
    if (c.refusal != Fault::kNone) continue;
    EXPECT_EQ(outcome.detection.encoding, c.encoding) << c.input.size() << " bytes";
    EXPECT_EQ(outcome.detection.bom_size, c.bom_size) << c.input.size() << " bytes";
    EXPECT_FALSE(outcome.detection.guessed);
  }
  // The message names both.
  Error err;
  TextLineReader reader;
  MemorySource source(le);
  reader.Attach(&source);
  Detection detection;
  ASSERT_FALSE(ChooseEncoding(&reader, Named("euc-jp"), &detection, &err));
  EXPECT_EQ(Describe(err),
            "this file opens with a UTF-16 LE byte-order mark; it cannot be read as EUC-JP");
}

TEST(ChooseEncoding, NulBytesMakeUtf16OrNoText) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10", 20);
  const std::string pdf =
      std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Length 5 >>\nstream\n") +
      std::string("\0\x01\x02\0\xFF", 5) + "\nendstream\n";
  // U+3000 (the indent) has a NUL low byte: 00 30 in little-endian order.
  const std::string le = std::string("\x00\x30\x42\x30\x0D\x00\x0A\x00\x00\x30\x44\x30", 12);
  const std::string be = Swapped(le);
  // 　あい「名前」、 on one line, and アイウエオカキクケコ, which has no NUL
  const std::string one_line =
      std::string("\x00\x30\x42\x30\x44\x30\x0c\x30\x0d\x54\x4d\x52\x0d\x30\x01\x30", 16);
  const std::string katakana =
      "\xa2\x30\xa4\x30\xa6\x30\xa8\x30\xaa\x30\xab\x30\xad\x30\xaf\x30\xb1\x30\xb3\x30";
  struct Case {
    std::string input;
    std::optional<NamedEncoding> named;
    Fault refusal;
    Encoding encoding;
    bool without_mark;
  } cases[] = {
      {png, {}, Fault::kNotText, {}, false},
      {pdf, {}, Fault::kNotText, {}, false},
      {png, Named("shift_jis"), Fault::kNotText, {}, false},
      {png, Named("utf-8"), Fault::kNotText, {}, false},
      {le, {}, Fault::kNone, Encoding::kUtf16Le, true},
      {be, {}, Fault::kNone, Encoding::kUtf16Be, true},
      {le, Named("utf-16le"), Fault::kNone, Encoding::kUtf16Le, false},
      {le, Named("euc-jp"), Fault::kNotText, {}, false},
      {png, Named("utf-16le"), Fault::kNone, Encoding::kUtf16Le, false},  // named: read as told
      // A NUL past the first 64 KiB passes through, as ever.
      {std::string(70000, 'a') + std::string("\0b\n", 3),
       {},
       Fault::kNone,
       Encoding::kShiftJis,
       false},
      // After a UTF-8 mark as after none; a UTF-16 mark says NULs are to come.
      {"\xEF\xBB\xBF" + std::string(5000, '\0'), {}, Fault::kNotText, {}, false},
      {"\xEF\xBB\xBF" + Utf8Text + std::string(1, '\0'),
       Named("utf-8"),
       Fault::kNotText,
       {},
       false},
      {"\xFF\xFE" + le, {}, Fault::kNone, Encoding::kUtf16Le, false},
      // UTF-16 with no line end in its window, told by its characters, NULs
      // or none: never a Shift_JIS indent before UTF-16 text.
      {one_line, {}, Fault::kNone, Encoding::kUtf16Le, true},
      {Swapped(one_line), {}, Fault::kNone, Encoding::kUtf16Be, true},
      {katakana, {}, Fault::kNone, Encoding::kUtf16Le, true},
      {Swapped(katakana), {}, Fault::kNone, Encoding::kUtf16Be, true},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Choose(c.input, c.named);
    EXPECT_EQ(outcome.refusal, c.refusal) << c.input.size() << " bytes";
    if (c.refusal != Fault::kNone) continue;
    EXPECT_EQ(outcome.detection.encoding, c.encoding) << c.input.size() << " bytes";
    EXPECT_EQ(outcome.detection.utf16_without_mark, c.without_mark) << c.input.size() << " bytes";
  }
}

TEST(ChooseEncoding, TheTextDecidesFromItsFirstNonAsciiBytes) {
  const std::string preface(70000, 'a');  // more ASCII than one window
  const std::string ascii_line = "An English preface.\r\n";
  std::string long_preface;
  while (long_preface.size() < (1 << 20) + 200000) long_preface += ascii_line;
  // 65,533 ASCII bytes, CR LF, then 紂王の話。 in Shift_JIS: its first bytes
  // (E1 F0) would start a three-byte UTF-8 character cut by the window's edge.
  const std::string edge =
      std::string(65533, 'a') + "\r\n" + "\xE1\xF0\x89\xA4\x82\xCC\x98\x62\x81\x42\r\n";
  struct Case {
    const char* what;
    std::string input;
    bool pipe;
    Encoding encoding;
    bool guessed;
    bool ascii_only = false;  // Shift_JIS with nothing to tell it by
  } cases[] = {
      {"UTF-8", Utf8Text, false, Encoding::kUtf8, false},
      {"Shift_JIS", ShiftJisText, false, Encoding::kShiftJis, false},
      {"EUC-JP", EucJpText, false, Encoding::kEucJp, false},
      {"ASCII alone", "plain\r\n", false, Encoding::kShiftJis, false, true},
      {"ASCII alone, from a pipe", "plain\r\n", true, Encoding::kShiftJis, false, true},
      {"nothing", "", false, Encoding::kShiftJis, false},
      {"line ends alone: no indent to write", "\r\n\n\r", false, Encoding::kShiftJis, false},
      {"ASCII, then UTF-8", preface + Utf8Text, false, Encoding::kUtf8, false},
      {"ASCII, then EUC-JP", preface + EucJpText, false, Encoding::kEucJp, false},
      {"ASCII, then UTF-8, from a pipe", preface + Utf8Text, true, Encoding::kUtf8, false},
      {"a megabyte of ASCII, then UTF-8", long_preface + Utf8Text, false, Encoding::kUtf8, false},
      {"a megabyte of ASCII", long_preface, false, Encoding::kShiftJis, false, true},
      {"a letter, then more than a megabyte of line ends", "x" + Repeated("\r\n", 600000), false,
       Encoding::kShiftJis, false, true},
      {"more than a megabyte of line ends", Repeated("\r\n", 600000), false, Encoding::kShiftJis,
       false},
      // A pipe cannot be read again: past the look-ahead, the choice is made
      // as the text so far says, and the user is told.
      {"a megabyte of ASCII from a pipe", long_preface + Utf8Text, true, Encoding::kShiftJis, true},
      {"the window's edge", edge, false, Encoding::kShiftJis, false},
      // Halfwidth katakana in Shift_JIS, which EUC-JP would read as kanji.
      {"halfwidth katakana", std::string(200, '\xB1') + "\xB2\xB3\xB4\r\n", false,
       Encoding::kShiftJis, false},
      // Text after an end mark is no evidence.
      {"UTF-8 after the end mark", "ab\r\n\x1A" + Utf8Text, false, Encoding::kShiftJis, false,
       true},
  };
  for (const auto& c : cases) {
    for (std::size_t read_size : {std::size_t{7}, TextLineReader::DefaultReadSize}) {
      const Outcome outcome = Choose(c.input, {}, c.pipe, read_size);
      ASSERT_TRUE(outcome.usable) << c.what;
      EXPECT_EQ(outcome.detection.encoding, c.encoding) << c.what << ", reads of " << read_size;
      EXPECT_EQ(outcome.detection.guessed, c.guessed) << c.what;
      EXPECT_EQ(outcome.detection.ascii_only, c.ascii_only) << c.what;
      // Whatever was read ahead, the text starts again at its first line.
      const std::string first_line = c.input.substr(0, c.input.find('\r'));
      if (c.input.find('\x1A') == std::string::npos) {
        EXPECT_EQ(outcome.first_line, first_line.substr(0, MaxPieceSize)) << c.what;
      }
    }
  }
}

TEST(ChooseEncoding, ANamedEncodingStandsWhereTheTextReadsAsAnother) {
  // 　あ / 　い in UTF-16 LE, with no mark; アイウエオカキクケコ, with no NUL.
  const std::string le = std::string("\x00\x30\x42\x30\x0D\x00\x0A\x00\x00\x30\x44\x30", 12);
  const std::string katakana =
      "\xa2\x30\xa4\x30\xa6\x30\xa8\x30\xaa\x30\xab\x30\xad\x30\xaf\x30\xb1\x30\xb3\x30";
  std::string preface;  // more ASCII than the head of a pipe holds
  while (preface.size() < (1 << 20) + 200000) preface += "An English preface.\r\n";
  struct Case {
    const char* what;
    std::string input;
    const char* named;
    std::optional<Encoding> reads_as;  // the encoding the text is said to read as
    bool pipe = false;
  } cases[] = {
      {"UTF-8 named Shift_JIS", Utf8Text, "shift_jis", Encoding::kUtf8},
      {"from a pipe", Utf8Text, "shift_jis", Encoding::kUtf8, true},
      {"Shift_JIS named EUC-JP", ShiftJisText, "euc-jp", Encoding::kShiftJis},
      {"EUC-JP named UTF-8", EucJpText, "utf-8", Encoding::kEucJp},
      {"Shift_JIS named UTF-16 LE", ShiftJisText, "utf-16le", Encoding::kShiftJis},
      {"UTF-16 LE without a mark named BE", le, "utf-16be", Encoding::kUtf16Le},
      {"UTF-16 BE without a mark named utf-16, which is LE then", Swapped(le), "utf-16",
       Encoding::kUtf16Be},
      {"UTF-16 with no NUL named Shift_JIS", katakana, "shift_jis", Encoding::kUtf16Le},
      {"ASCII, then UTF-8, named Shift_JIS: read on as far as it takes", preface + Utf8Text,
       "shift_jis", Encoding::kUtf8},
      // Named as it reads: nothing to say.
      {"UTF-8 named UTF-8", Utf8Text, "utf8", {}},
      {"UTF-16 LE without a mark named utf-16", le, "utf-16", {}},
      // Weak evidence, or none, says nothing either.
      {"漢 in EUC-JP, which reads about as well as Shift_JIS", "\xB4\xC1\n", "euc-jp", {}},
      {"ASCII named UTF-8", "plain\r\n", "utf-8", {}},
      {"ASCII past the head of a pipe, then UTF-8", preface + Utf8Text, "shift_jis", {}, true},
  };
  for (const auto& c : cases) {
    const NamedEncoding named = Named(c.named);
    const Outcome outcome = Choose(c.input, named, c.pipe);
    ASSERT_TRUE(outcome.usable) << c.what;
    // Formatted as named, from the text's first line, whatever was read ahead.
    EXPECT_EQ(outcome.detection.encoding, named.encoding) << c.what;
    EXPECT_EQ(outcome.detection.reads_as, c.reads_as) << c.what;
    EXPECT_FALSE(outcome.detection.guessed || outcome.detection.utf16_without_mark ||
                 outcome.detection.ascii_only)
        << c.what;
    if (TableOf(named.encoding).unit == 1) {
      EXPECT_EQ(outcome.first_line, c.input.substr(0, c.input.find_first_of("\r\n"))) << c.what;
    }
  }
}

TEST(ChooseEncoding, IllFormedBytesAreCountedAndPlaced) {
  // One stray Latin-1 byte on the third line of an otherwise Japanese UTF-8
  // text; a character cut by the end of the text.
  const std::string stray = Utf8Text + "caf\xE9 au lait\r\n" + Utf8Text;
  const std::string cut = Utf8Text + Utf8Text + "\xE7\xB5\x82\xE3\x82";
  // A lone surrogate (D800) on the second line of UTF-16 LE text.
  const std::string lone = "\xFF\xFE" + Utf16("a\r\n", false) + std::string("\x00\xD8\x0A\x00", 4);
  struct Case {
    std::string input;
    Encoding encoding;
    std::size_t ill_formed;
    std::uint64_t line;
  } cases[] = {
      {stray, Encoding::kUtf8, 1, 3},
      {cut, Encoding::kUtf8, 1, 5},
      {lone, Encoding::kUtf16Le, 1, 2},
      {"\xEF\xBB\xBF"
       "a\n\xFF\n",
       Encoding::kUtf8, 1, 2},  // UTF-8 by its mark
      {Utf8Text, Encoding::kUtf8, 0, 0},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Choose(c.input);
    EXPECT_EQ(outcome.detection.encoding, c.encoding) << c.input.size();
    EXPECT_EQ(outcome.detection.ill_formed, c.ill_formed) << c.input.size();
    EXPECT_EQ(outcome.detection.ill_formed_line, c.line) << c.input.size();
  }
}

TEST(ChooseEncoding, CrAloneEndsLinesWhereNoLfIs) {
  struct Case {
    std::string input;
    bool cr_line_ends;
    std::string first_line;
  } cases[] = {
      {ShiftJisText.substr(0, 14) + "\r\x82\xA0\r\r", true, ShiftJisText.substr(0, 14)},
      {"a\rb\r\nc\n", false, "a\rb"},
      {"a\rb\r", true, "a"},
      {"abc", false, "abc"},
      {std::string(70000, 'a') + "\r\n", false, std::string(MaxPieceSize, 'a')},
      {"\xFF\xFE" + Utf16("a\rb\r", false), true, Utf16("a", false)},
      // Only what comes before the end mark counts, and in UTF-16 only the
      // unit 001A is the mark: U+301A and U+1A30 hold a byte of 0x1A too.
      {"\xFF\xFE" + Utf16("a\rb", false) + std::string("\x1A\x00", 2) + Utf16("c\n", false), true,
       Utf16("a", false)},
      {"\xFF\xFE" + Utf16("a\rb", false) + "\x1A\x30\x30\x1A" + Utf16("c\n", false), false,
       Utf16("a\rb", false) + "\x1A\x30\x30\x1A" + Utf16("c", false)},
      {"\xFE\xFF" + Utf16("a\rb", true) + std::string("\x00\x1A", 2) + Utf16("c\n", true), true,
       Utf16("a", true)},
      {"\xFE\xFF" + Utf16("a\rb", true) + "\x30\x1A\x1A\x30" + Utf16("c\n", true), false,
       Utf16("a\rb", true) + "\x30\x1A\x1A\x30" + Utf16("c", true)},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Choose(c.input);
    EXPECT_EQ(outcome.detection.cr_line_ends, c.cr_line_ends) << c.input.size();
    EXPECT_EQ(outcome.first_line, c.first_line) << c.input.size();
  }
}

TEST(ChooseEncoding, WarningsInTheProgramsWords) {
  Detection detection;
  detection.encoding = Encoding::kUtf8;
  detection.guessed = true;
  detection.ill_formed = 3;
  detection.ill_formed_line = 12;
  TextEnd end{true, 1233, 5678, false};
  std::vector<std::string> said;
  for (const Error& warning : WarningsOf(detection, end)) said.push_back(Describe(warning));
  EXPECT_EQ(said, (std::vector<std::string>{
                      "read as UTF-8; if it is not, name its encoding with --encoding",
                      "line 12 holds bytes that are not valid UTF-8, the first of 3 such places "
                      "seen in the first 64 KiB; they were copied as they are",
                      "the text ends at an end-of-file mark (0x1A) at byte 1234; the 5678 bytes "
                      "after it were left out"}));
  // The other warnings of the encoding, and one byte left out.
  detection = Detection{};
  detection.ascii_only = true;
  detection.reads_as = Encoding::kUtf8;
  said.clear();
  for (const Error& warning : WarningsOf(detection, TextEnd{true, 2, 1, false})) {
    said.push_back(Describe(warning));
  }
  EXPECT_EQ(said, (std::vector<std::string>{
                      "the text holds no Japanese to judge its encoding by; formatted as "
                      "Shift_JIS (name another with --encoding)",
                      "formatted as Shift_JIS, as named, but it reads as UTF-8",
                      "the text ends at an end-of-file mark (0x1A) at byte 3; the byte after it "
                      "was left out"}));
  // Marks alone after the mark are the old way to end a file: nothing to say.
  EXPECT_TRUE(WarningsOf(Detection{}, TextEnd{true, 10, 5, true}).empty());
}

}  // namespace
