#include "format/format_text.h"
#include "format/text_run.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"
#include "tests/reference_format.h"
#include "textio/byte_stream.h"
#include "textio/choose_encoding.h"

namespace {

/// Where two outputs first differ, with a few bytes of each from there, in
/// hex: the outputs are long, and mostly the same.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  if (at == got.size() && at == expected.size()) return "";
  const auto hex = [&](const std::string& text) {
    std::string shown;
    for (std::size_t i = at; i < text.size() && i < at + 12; ++i) {
      static constexpr char Digits[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(text[i]);
      shown += {Digits[byte >> 4], Digits[byte & 15], ' '};
    }
    return shown;
  };
  return "byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (expected " +
         std::to_string(expected.size()) + "): " + hex(got) + "| expected " + hex(expected);
}

/// Bytes in memory that are not all at hand at once, as the page's file is
/// not: when `pausing`, every other read says ReadLater.
class PausingSource : public MemorySource {
 public:
  PausingSource(std::string_view bytes, std::size_t chunk, bool pausing)
      : MemorySource(bytes, chunk), pausing_(pausing) {}
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error* err) override {
    if (pausing_ && (paused_ = !paused_)) return ReadLater;
    return MemorySource::Read(bytes, size, err);
  }

 private:
  bool pausing_;
  bool paused_ = false;
};

/// The whole text formatted as the program does, read `read_size` bytes at a
/// time, in the encoding named; with `pauses`, the source says ReadLater
/// between its reads, and the run is carried on each time. The lines are
/// counted into `tally`; how the text ended goes to `end`, when one is given.
std::string Formatted(const std::string& input, Encoding encoding, const Settings& settings,
                      std::size_t read_size, bool pauses, LineTally* tally, TextEnd* end = nullptr,
                      std::size_t write_size = 97) {
  PausingSource source(input, read_size, pauses);
  StringSink sink;
  TextRun run(read_size, write_size);
  run.Start(&source,
            RunOptions{NamedEncoding{encoding}, settings, /*count=*/false, /*tally=*/true});
  Error err;
  TextRun::Status status;
  std::size_t pauses_taken = 0;
  while ((status = run.Decide(&err)) == TextRun::Status::kLater) ++pauses_taken;
  EXPECT_EQ(status, TextRun::Status::kDone);
  while ((status = run.Format(&sink, &err)) == TextRun::Status::kLater) ++pauses_taken;
  EXPECT_EQ(status, TextRun::Status::kDone);
  // Every read of the source came after a pause.
  EXPECT_EQ(pauses_taken > input.size() / read_size / 2, pauses) << pauses_taken;
  *tally = run.tally();
  if (end) *end = run.end();
  return sink.bytes();
}

/// Lines whose heads the reader's pieces (1,023 bytes) cut: leading spaces
/// longer than a piece, and an opener or an ideographic space that straddles
/// a piece's end after them; empty lines in runs; lines of spaces alone.
std::vector<std::u16string> AwkwardLines() {
  std::vector<std::u16string> lines = {
      u"\n",  u"\n", u"【あ漢】\n",   u"　あ漢あ\n", u"「あ」\n", u"\n",     u"\n",     u"\n",
      u"◇\n", u"\n", u"  ［＃あ］\n", u"   \n",      u"\t\n",     u"漢\r\n", u"a\rb\n", u"\n",
  };
  for (std::size_t spaces : {1020, 1021, 1022, 1023, 2047, 2500}) {
    lines.push_back(std::u16string(spaces, u' ') + u"「あ」\n");
    lines.push_back(std::u16string(spaces / 2, u'　') + u"あ\n");
    lines.push_back(std::u16string(spaces, u' ') + u"\n");
    lines.push_back(std::u16string(spaces, u'a') + u"\n");
  }
  return lines;
}

/// Which case of the tables below failed.
std::string CaseName(Encoding encoding, const Settings& settings, std::size_t read_size,
                     const std::string& tail) {
  return std::string(TableOf(encoding).name) + ", openers " + settings.openers + ", blank-lines " +
         std::to_string(static_cast<int>(settings.blank_lines)) + ", read size " +
         std::to_string(read_size) + ", tail of " + std::to_string(tail.size());
}

/// Settings that take every path of the loop with settings.
std::vector<Settings> SomeSettings() {
  Settings wide_scenes;
  wide_scenes.openers = "wide";
  wide_scenes.blank_lines = BlankLines::kScenes;
  wide_scenes.leading_spaces = LeadingSpaces::kNormalise;
  Settings keep_lf;
  keep_lf.blank_lines = BlankLines::kKeep;
  keep_lf.leading_spaces = LeadingSpaces::kNormalise;
  keep_lf.line_ends = LineEnds::kLf;
  Settings scene_break_one;
  scene_break_one.blank_lines = BlankLines::kScenes;
  scene_break_one.scene_break = 1;
  scene_break_one.openers = "【◇";
  return {{}, wide_scenes, keep_lf, scene_break_one};
}

TEST(FormatText, EverySettingAgainstTheReference) {
  std::vector<std::u16string> lines = AwkwardLines();
  lines.push_back(u"\n");
  lines.push_back(std::u16string(1500, u' '));  // spaces alone at the end, no line end

  for (Encoding encoding : AllEncodings) {
    std::string input;
    for (const auto& line : lines) input += Encode(line, encoding);
    for (const std::string& tail : {std::string(),
                                    std::string("\x1A"
                                                "after"),
                                    std::string("\x30")}) {
      for (const Settings& settings : SomeSettings()) {
        const std::string expected =
            ReferenceFormat(input + tail, NamedEncoding{encoding}, nullptr, settings);
        for (std::size_t read_size : {1, 7, 1024, 1 << 20}) {
          LineTally tally;
          EXPECT_EQ(FirstDifference(Formatted(input + tail, encoding, settings, read_size,
                                              /*pauses=*/false, &tally),
                                    expected),
                    "")
              << CaseName(encoding, settings, read_size, tail);
          // Each line is counted once, as one of four kinds.
          EXPECT_EQ(tally.lines_in, tally.kept + tally.indented + tally.dropped + tally.blank);
        }
      }
    }
  }
}

TEST(FormatText, EveryKernelAgainstTheReference) {
  // Lines of every length about a block (8, 32 and 64 bytes) and about a
  // piece's end, in units of one byte and of two, with CR LF, so that the
  // pair falls on either side of a piece's last unit; a CR alone in a line;
  // the awkward lines of the tables above.
  std::vector<std::u16string> lines = AwkwardLines();
  for (std::size_t length :
       {0,  1,   7,   8,   9,   15,  16,  17,   31,   32,   33,   62,   63,   64,
        65, 127, 128, 509, 510, 511, 512, 1020, 1021, 1022, 1023, 1024, 2045, 2046}) {
    lines.push_back(std::u16string(length, u'a') + u"\r\n");
    lines.push_back(u"「" + std::u16string(length, u'あ') + u"\n");
    lines.push_back(u"　" + std::u16string(length, u'b') + u"\r\r\n");
  }
  bool ran_vectors = false;
  for (Kernel kernel : {Kernel::kScalar, Kernel::kSse2, Kernel::kAvx2, Kernel::kWasmSimd}) {
    if (!UseKernel(kernel)) continue;
    ran_vectors |= kernel != Kernel::kScalar;
    for (Encoding encoding : AllEncodings) {
      std::string input;
      for (const auto& line : lines) input += Encode(line, encoding);
      // The text's end: an end mark with more after it, half a unit, an
      // opener's first byte alone, a line with no line end.
      for (const std::string& tail :
           {std::string(), Encode(u"\x1A", encoding) + "after", std::string("\x30"),
            std::string("\x81"), Encode(u"「", encoding).substr(0, 2), Encode(u"ab", encoding)}) {
        const std::string expected =
            ReferenceFormat(input + tail, NamedEncoding{encoding}, nullptr, Settings{});
        // A writer too small for the one pass, and one it fills now and then.
        for (std::size_t write_size : {97, 1 << 14}) {
          for (std::size_t read_size : {1, 1000, 1 << 20}) {
            LineTally tally;
            EXPECT_EQ(FirstDifference(Formatted(input + tail, encoding, Settings{}, read_size,
                                                /*pauses=*/false, &tally, nullptr, write_size),
                                      expected),
                      "")
                << KernelName(kernel) << ", " << CaseName(encoding, {}, read_size, tail)
                << ", write size " << write_size;
            EXPECT_EQ(tally.lines_in, tally.kept + tally.indented + tally.dropped + tally.blank);
          }
        }
      }
    }
  }
  UseKernel(BestKernel());
#if defined(PARAINDENT_SCALAR_KERNEL)
  EXPECT_EQ(BestKernel(), Kernel::kScalar);
  EXPECT_FALSE(ran_vectors);
#elif defined(__x86_64__)
  EXPECT_TRUE(ran_vectors) << "no vector kernel ran on this x86-64 build";
#endif
}

TEST(FormatText, GoesOnWhereItsSourceHadNoMoreAtHand) {
  // The source pauses between every two reads, the head that the encoding
  // is chosen on included: the run stops there and goes on when asked, as
  // the page's runs do while its file is read.
  const std::vector<std::u16string> lines = AwkwardLines();
  for (Encoding encoding : AllEncodings) {
    std::string input;
    while (input.size() < TextLineReader::HeadLimit + 100000) {
      for (const auto& line : lines) input += Encode(line, encoding);
    }
    input += Encode(std::u16string(1500, u' '), encoding);
    // Past an end mark, more than one read of bytes: ReadRest pauses too,
    // and counts them all (what is left after the mark is warned of). The
    // mark in the encoding's units; an odd count, so that UTF-16 ends in
    // half a unit.
    const std::string marked = Encode(u"\x1A", encoding) + std::string(5001, 'x');
    for (const std::string& tail : {std::string(), marked}) {
      for (const Settings& settings : SomeSettings()) {
        // The same run without a pause: the test above holds it to the reference.
        LineTally whole_tally;
        TextEnd whole_end;
        const std::string expected = Formatted(input + tail, encoding, settings, 1 << 16,
                                               /*pauses=*/false, &whole_tally, &whole_end);
        for (std::size_t read_size : {1000, 1 << 16}) {
          LineTally tally;
          TextEnd end;
          EXPECT_EQ(FirstDifference(Formatted(input + tail, encoding, settings, read_size,
                                              /*pauses=*/true, &tally, &end),
                                    expected),
                    "")
              << CaseName(encoding, settings, read_size, tail);
          EXPECT_EQ(tally.lines_in, whole_tally.lines_in);
          EXPECT_EQ(tally.lines_out(), whole_tally.lines_out());
          EXPECT_EQ(end.at_mark, !tail.empty());
          EXPECT_EQ(end.at_mark, whole_end.at_mark);
          EXPECT_EQ(end.mark_offset, whole_end.mark_offset);
          EXPECT_EQ(end.bytes_after, whole_end.bytes_after);
          EXPECT_EQ(end.only_marks_after, whole_end.only_marks_after);
        }
      }
    }
  }
}

/// The byte-order mark a copy in `output` opens with.
std::string MarkOf(OutputEncoding output) {
  switch (output) {
    case OutputEncoding::kUtf8Bom:
      return "\xEF\xBB\xBF";
    case OutputEncoding::kUtf16Le:
      return "\xFF\xFE";
    case OutputEncoding::kUtf16Be:
      return "\xFE\xFF";
    default:
      return "";
  }
}

Encoding EncodingOf(OutputEncoding output) {
  switch (output) {
    case OutputEncoding::kShiftJis:
      return Encoding::kShiftJis;
    case OutputEncoding::kEucJp:
      return Encoding::kEucJp;
    case OutputEncoding::kUtf16Le:
      return Encoding::kUtf16Le;
    case OutputEncoding::kUtf16Be:
      return Encoding::kUtf16Be;
    default:
      return Encoding::kUtf8;
  }
}

constexpr OutputEncoding OtherEncodings[] = {OutputEncoding::kShiftJis, OutputEncoding::kEucJp,
                                             OutputEncoding::kUtf8,     OutputEncoding::kUtf8Bom,
                                             OutputEncoding::kUtf16Le,  OutputEncoding::kUtf16Be};

TEST(FormatText, InAnotherEncodingWritesWhatTheReferenceWritesOfTheTextThere) {
  // Lines longer than a piece whose characters straddle the pieces' ends in
  // every encoding, in the input's and in the copy's, besides the lines
  // whose heads the pieces cut.
  std::vector<std::u16string> lines = AwkwardLines();
  lines.push_back(std::u16string(700, u'漢') + u"\n");
  lines.push_back(u"a" + std::u16string(1023, u'あ') + u"\r\n");
  lines.push_back(u"「" + std::u16string(341, u'漢') + u"」\n");
  lines.push_back(std::u16string(600, u'あ'));  // no line end at the end
  for (Encoding encoding : AllEncodings) {
    for (OutputEncoding output : OtherEncodings) {
      const Encoding there = EncodingOf(output);
      for (const std::u16string& tail : {std::u16string(), std::u16string(u"\x1A"
                                                                          u"after")}) {
        std::string input, as_there;
        for (const auto& line : lines) {
          input += Encode(line, encoding);
          as_there += Encode(line, there);
        }
        input += Encode(tail, encoding);
        as_there += Encode(tail, there);
        for (Settings settings : SomeSettings()) {
          settings.output_encoding = output;
          Settings as_it_is = settings;
          as_it_is.output_encoding = OutputEncoding::kSame;
          const std::string expected =
              MarkOf(output) + ReferenceFormat(as_there, NamedEncoding{there}, nullptr, as_it_is);
          for (std::size_t read_size : {7, 1 << 20}) {
            for (bool pauses : {false, true}) {
              LineTally tally;
              EXPECT_EQ(
                  FirstDifference(Formatted(input, encoding, settings, read_size, pauses, &tally),
                                  expected),
                  "")
                  << CaseName(encoding, settings, read_size, std::string(tail.size(), 't'))
                  << " into " << SettingText(settings, Setting::kOutputEncoding)
                  << (pauses ? ", pausing" : "");
              EXPECT_EQ(tally.lines_in, lines.size());
              EXPECT_EQ(tally.lines_in, tally.kept + tally.indented + tally.dropped + tally.blank);
            }
          }
        }
      }
    }
  }
}

TEST(FormatText, RefusesATextWithACharacterTheCopysEncodingLacksOrBytesThatAreNone) {
  const std::string long_line(1100 * 3, 'x');
  std::string kana_1100;
  for (int i = 0; i < 1100; ++i) kana_1100 += "\xE3\x81\x82";  // あ in UTF-8
  struct Case {
    std::string input;
    Encoding encoding;
    OutputEncoding output;
    Fault fault;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"\xE3\x81\x82\n\xE3\x81\x84\xF0\x9F\x98\x80\n",
       Encoding::kUtf8,
       OutputEncoding::kShiftJis,
       Fault::kNoFormInEncoding,
       {"2", "2", "\xF0\x9F\x98\x80", "Shift_JIS"}},
      // Past the first pieces of a long line, cut inside a character.
      {kana_1100 + "\xF0\xA0\xAE\xB7\n",
       Encoding::kUtf8,
       OutputEncoding::kShiftJis,
       Fault::kNoFormInEncoding,
       {"1", "1101", "\xF0\xA0\xAE\xB7", "Shift_JIS"}},
      // 丆 is in neither JIS X 0208 nor JIS X 0212; 丂 is in 0212 alone.
      {"\r\n\r\n\xE4\xB8\x86",
       Encoding::kUtf8,
       OutputEncoding::kEucJp,
       Fault::kNoFormInEncoding,
       {"3", "1", "\xE4\xB8\x86", "EUC-JP"}},
      {"\xA4\xA2\x8F\xB0\xA1",
       Encoding::kEucJp,
       OutputEncoding::kShiftJis,
       Fault::kNoFormInEncoding,
       {"1", "2", "\xE4\xB8\x82", "Shift_JIS"}},
      {"\xF0\x9F\x98\x80", Encoding::kUtf8, OutputEncoding::kSame, Fault::kNone, {}},
      // A lead byte before the line end, or at the text's end.
      {"ab\x82\nc",
       Encoding::kShiftJis,
       OutputEncoding::kUtf8,
       Fault::kIllFormedInput,
       {"1", "3", "Shift_JIS"}},
      {"\x82\xA0\x82",
       Encoding::kShiftJis,
       OutputEncoding::kUtf16Le,
       Fault::kIllFormedInput,
       {"1", "2", "Shift_JIS"}},
      {"x\n" + kana_1100.substr(0, 1200) + "\xE3\x81\n",
       Encoding::kUtf8,
       OutputEncoding::kEucJp,
       Fault::kIllFormedInput,
       {"2", "401", "UTF-8"}},
      {std::string("a\0\x00\xDC", 4),
       Encoding::kUtf16Le,
       OutputEncoding::kUtf8,
       Fault::kIllFormedInput,
       {"1", "2", "UTF-16 LE"}},
      {std::string("\0a\0", 3),
       Encoding::kUtf16Be,
       OutputEncoding::kUtf8,
       Fault::kIllFormedInput,
       {"1", "2", "UTF-16 BE"}},
      // Read in its own encoding, as ever, a stray byte is copied.
      {"ab\x82\nc", Encoding::kShiftJis, OutputEncoding::kShiftJis, Fault::kNone, {}},
  };
  for (const Case& c : cases) {
    for (std::size_t read_size : {5, 1 << 16}) {
      MemorySource source(c.input, read_size);
      StringSink sink;
      TextRun run(read_size, 97);
      RunOptions options;
      options.encoding = NamedEncoding{c.encoding};
      options.settings.output_encoding = c.output;
      run.Start(&source, options);
      Error err;
      ASSERT_EQ(run.Decide(&err), TextRun::Status::kDone);
      const TextRun::Status status = run.Format(&sink, &err);
      const std::string name = c.input.substr(0, 12) + " read " + std::to_string(read_size);
      EXPECT_EQ(status, c.fault == Fault::kNone ? TextRun::Status::kDone : TextRun::Status::kFailed)
          << name;
      EXPECT_EQ(err.fault, c.fault) << name;
      EXPECT_EQ(err.args, c.args) << name;
      if (c.fault != Fault::kNone) {
        EXPECT_EQ(run.failed_side(), TextRun::Side::kInput);
      }
    }
  }
}

}  // namespace

namespace {

// With a manuscript rule on, the text goes through as characters; bytes that
// are none still pass as they are in the input's own encoding, as the
// defaults copy them, wherever the pieces and reads cut them.
TEST(FormatText, RulesKeepBytesThatAreNoCharacterInTheTextsOwnEncoding) {
  struct Case {
    std::string input;
    Encoding encoding;
    std::string expected;
  };
  const Case cases[] = {
      // 85 40 is no character of code page 932; a lone 82 ends the text.
      {"\x82\xa0!\x85\x40z\nb\x82", Encoding::kShiftJis,
       "\x81\x40\x82\xa0\x81\x49\x85\x40z\r\n\x81\x40"
       "b\x82"},
      {"\xe3\x81\x82!\xff\n", Encoding::kUtf8, "\xe3\x80\x80\xe3\x81\x82\xef\xbc\x81\xff\r\n"},
      // A lone surrogate, in UTF-16 LE.
      {std::string("\x42\x30!\x00\x00\xd8\n\x00", 8), Encoding::kUtf16Le,
       std::string("\x00\x30\x42\x30\x01\xff\x00\xd8\r\x00\n\x00", 12)},
  };
  for (const Case& c : cases) {
    for (std::size_t read_size : {1, 3, 1 << 16}) {
      MemorySource source(c.input, read_size);
      StringSink sink;
      TextRun run(read_size, 97);
      RunOptions options;
      options.encoding = NamedEncoding{c.encoding};
      options.settings.halfwidth_marks = HalfwidthMarks::kFullwidth;
      run.Start(&source, options);
      Error err;
      ASSERT_EQ(run.Decide(&err), TextRun::Status::kDone);
      EXPECT_EQ(run.Format(&sink, &err), TextRun::Status::kDone) << err.args.size();
      EXPECT_EQ(sink.bytes(), c.expected) << TableOf(c.encoding).name << " read " << read_size;
    }
  }
}

}  // namespace
