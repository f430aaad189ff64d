#include "format/format_text.h"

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

/// The whole text formatted as the program does, read `read_size` bytes at a
/// time, in the encoding named.
std::string Formatted(const std::string& input, Encoding encoding, const Settings& settings,
                      std::size_t read_size, LineTally* tally) {
  MemorySource source(input, read_size);
  StringSink sink;
  TextLineReader reader(read_size);
  TextLineWriter writer(97);
  reader.Attach(&source);
  writer.Attach(&sink);
  Detection detection;
  Error err;
  EXPECT_TRUE(ChooseEncoding(&reader, NamedEncoding{encoding}, &detection, &err));
  EXPECT_TRUE(FormatText(&reader, detection, settings, &writer, tally, &err));
  EXPECT_TRUE(writer.Flush(&err));
  return sink.bytes();
}

TEST(FormatText, EverySettingAgainstTheReference) {
  // Heads that the reader's pieces (1,023 bytes) cut: leading spaces longer
  // than a piece, and an opener or an ideographic space that straddles a
  // piece's end after them; empty lines in runs; lines of spaces alone.
  std::vector<std::u16string> lines = {
      u"\n", u"\n", u"【あ漢】\n", u"　あ漢あ\n", u"「あ」\n", u"\n",
      u"\n", u"\n", u"◇\n", u"\n", u"  ［＃あ］\n", u"   \n", u"\t\n", u"漢\r\n",
      u"a\rb\n", u"\n",
  };
  for (std::size_t spaces : {1020, 1021, 1022, 1023, 2047, 2500}) {
    lines.push_back(std::u16string(spaces, u' ') + u"「あ」\n");
    lines.push_back(std::u16string(spaces / 2, u'　') + u"あ\n");
    lines.push_back(std::u16string(spaces, u' ') + u"\n");
    lines.push_back(std::u16string(spaces, u'a') + u"\n");
  }
  lines.push_back(u"\n");
  lines.push_back(std::u16string(1500, u' '));  // spaces alone at the end, no line end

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
  const Settings all[] = {{}, wide_scenes, keep_lf, scene_break_one};

  for (Encoding encoding : AllEncodings) {
    std::string input;
    for (const auto& line : lines) input += Encode(line, encoding);
    for (const std::string& tail : {std::string(), std::string("\x1A" "after"), std::string("\x30")}) {
      for (const Settings& settings : all) {
        const std::string expected = ReferenceFormat(input + tail, NamedEncoding{encoding}, nullptr, settings);
        for (std::size_t read_size : {1, 7, 1024, 1 << 20}) {
          LineTally tally;
          EXPECT_EQ(FirstDifference(Formatted(input + tail, encoding, settings, read_size, &tally),
                                    expected),
                    "")
              << TableOf(encoding).name << ", openers " << settings.openers << ", blank-lines "
              << static_cast<int>(settings.blank_lines) << ", read size " << read_size
              << ", tail of " << tail.size();
          // Each line is counted once, as one of four kinds.
          EXPECT_EQ(tally.lines_in, tally.kept + tally.indented + tally.dropped + tally.blank);
        }
      }
    }
  }
}

}  // namespace
