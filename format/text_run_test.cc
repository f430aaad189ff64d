#include "format/text_run.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"
#include "textio/byte_stream.h"
#include "textio/choose_encoding.h"

namespace {

/// Bytes in memory whose source says ReadLater once, when the reader has
/// had the first `pause_at` bytes (the read that would pass them stops
/// there), as the page's file does while its next slice is read. It can
/// start again from its first byte, as a file can, or not, as a pipe.
class PauseOnceSource : public MemorySource {
 public:
  static constexpr std::size_t Never = SIZE_MAX;
  PauseOnceSource(std::string_view bytes, std::size_t pause_at, bool rewinds)
      : MemorySource(bytes), pause_at_(pause_at), rewinds_(rewinds) {}
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error* err) override {
    if (!paused_ && at_ == pause_at_) {
      paused_ = true;
      return ReadLater;
    }
    if (!paused_ && at_ < pause_at_) size = std::min(size, pause_at_ - at_);
    const std::int64_t got = MemorySource::Read(bytes, size, err);
    at_ += static_cast<std::size_t>(got);
    return got;
  }
  bool CanRewind() const override { return rewinds_; }
  bool Rewind() override {
    if (!rewinds_) return false;
    at_ = 0;
    return MemorySource::Rewind();
  }

 private:
  std::size_t pause_at_;
  bool rewinds_;
  bool paused_ = false;
  std::size_t at_ = 0;
};

std::string Describe(const Detection& d) {
  return std::string(TableOf(d.encoding).name) + " bom " + std::to_string(d.bom_size) + " cr " +
         std::to_string(d.cr_line_ends) + " guessed " + std::to_string(d.guessed) + " utf16 " +
         std::to_string(d.utf16_without_mark) + " ascii " + std::to_string(d.ascii_only) +
         " reads-as " + (d.reads_as ? TableOf(*d.reads_as).name : "-") + " ill " +
         std::to_string(d.ill_formed) + " at line " + std::to_string(d.ill_formed_line);
}

std::string Describe(const std::vector<Error>& errors) {
  std::string described;
  for (const Error& error : errors) {
    described += std::to_string(static_cast<int>(error.fault));
    for (const std::string& arg : error.args) described += " " + arg;
    described += "; ";
  }
  return described;
}

/// All that a run gives, in words, and how many times it said kLater.
struct Outcome {
  std::string said;
  std::string output;
  int laters = 0;
};

/// A run over `input` as the page makes it (counting the copy and its
/// lines), its source pausing once at `pause_at`; every step is asked again
/// while it says kLater, a few times at most.
Outcome RunPaused(const std::string& input, const std::optional<NamedEncoding>& named, bool rewinds,
                  std::size_t pause_at) {
  PauseOnceSource source(input, pause_at, rewinds);
  StringSink sink;
  TextRun run;
  run.Start(&source, RunOptions{named, Settings{}, /*count=*/true, /*tally=*/true});
  Outcome outcome;
  Error err;
  const auto carry = [&outcome](auto step) {
    TextRun::Status status = step();
    for (int calls = 0; status == TextRun::Status::kLater && calls < 5; ++calls) {
      ++outcome.laters;
      status = step();
    }
    return status;
  };
  const TextRun::Status decided = carry([&] { return run.Decide(&err); });
  if (decided != TextRun::Status::kDone) {
    outcome.said = "decided " + std::to_string(static_cast<int>(decided)) + ", fault " +
                   std::to_string(static_cast<int>(err.fault));
    return outcome;
  }
  const TextRun::Status formatted = carry([&] { return run.Format(&sink, &err); });
  const TextEnd& end = run.end();
  const LineTally& tally = run.tally();
  const ManuscriptCounts counts = run.counts().value_or(ManuscriptCounts{});
  outcome.said = "formatted " + std::to_string(static_cast<int>(formatted)) + ", " +
                 Describe(run.detection()) + ", end " + std::to_string(end.at_mark) + " " +
                 std::to_string(end.mark_offset) + " " + std::to_string(end.bytes_after) + " " +
                 std::to_string(end.only_marks_after) + ", lines " +
                 std::to_string(tally.lines_in) + " " + std::to_string(tally.lines_out()) +
                 ", characters " + std::to_string(counts.characters) + ", warnings " +
                 Describe(run.warnings());
  outcome.output = sink.bytes();
  return outcome;
}

NamedEncoding Named(const char* label) {
  NamedEncoding named;
  EXPECT_TRUE(EncodingFromLabel(label, &named)) << label;
  return named;
}

std::string Lines(Encoding encoding, std::size_t at_least) {
  std::string text;
  while (text.size() < at_least) text += Encode(u"「あ」漢\n漢あ\r\n\n　あ「漢」\n", encoding);
  return text;
}

/// Where a source may pause in a text of `size` bytes: everywhere in a short
/// one; in a long one, every byte near the start, near the edges the choice
/// looks at (`edges`) and near the end, and bytes spread in between.
std::vector<std::size_t> PausePoints(std::size_t size, std::vector<std::size_t> edges) {
  std::set<std::size_t> points;
  edges.push_back(0);
  edges.push_back(size);
  const std::size_t near = size < 200000 ? 24 : 4;
  for (std::size_t edge : edges) {
    for (std::size_t at = edge > near ? edge - near : 0; at < std::min(edge + near, size); ++at) {
      points.insert(at);
    }
  }
  const std::size_t stride = size < 4096 ? 1 : size < 200000 ? 251 : 65521;
  for (std::size_t at = 0; at < size; at += stride) points.insert(at);
  return {points.begin(), points.end()};
}

TEST(TextRun, APauseAnywhereChangesNothing) {
  const std::size_t window = DetectionWindow;
  const std::string ascii(window + 5000, 'a');
  std::string late_ascii;
  while (late_ascii.size() < TextLineReader::HeadLimit + 10000) late_ascii += "a line of ASCII\r\n";
  struct Case {
    const char* name;
    std::string input;
    std::optional<NamedEncoding> named;
    std::vector<std::size_t> edges;  // where the choice's look ends or starts
  };
  const std::vector<Case> cases = {
      {"Shift_JIS", Lines(Encoding::kShiftJis, 200), Named("shift_jis"), {}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + Lines(Encoding::kUtf8, 200), Named("utf-8"), {}},
      {"UTF-8 named Shift_JIS", Lines(Encoding::kUtf8, 200), Named("shift_jis"), {}},
      {"UTF-16LE with a mark", "\xFF\xFE" + Lines(Encoding::kUtf16Le, 200), Named("utf-16"), {}},
      {"UTF-16BE, no mark",
       Encode(u"a\nb\n", Encoding::kUtf16Be) + Lines(Encoding::kUtf16Be, 200),
       Named("utf-16be"),
       {}},
      {"EUC-JP", Lines(Encoding::kEucJp, 200), Named("euc-jp"), {}},
      {"NUL bytes: no text", std::string("ab\0\0\0\x01\0\0cd", 10), Named("euc-jp"), {}},
      {"UTF-8 past the window, then an end mark",
       Lines(Encoding::kUtf8, window + 3000) + "\x1A" + "after",
       Named("utf-8"),
       {window, window + 4}},
      {"Shift_JIS after the window's worth of ASCII",
       ascii + Lines(Encoding::kShiftJis, 300),
       Named("euc-jp"),
       {ascii.size(), ascii.size() + window, ascii.size() + window + 4}},
      {"EUC-JP past the head's limit",
       late_ascii + Lines(Encoding::kEucJp, 300),
       Named("utf-8"),
       {window, TextLineReader::HeadLimit, late_ascii.size(), late_ascii.size() + window + 4}},
  };
  for (const Case& c : cases) {
    for (const std::optional<NamedEncoding>& named : {std::optional<NamedEncoding>(), c.named}) {
      for (bool rewinds : {true, false}) {
        const Outcome whole = RunPaused(c.input, named, rewinds, PauseOnceSource::Never);
        ASSERT_EQ(whole.laters, 0);
        for (std::size_t at : PausePoints(c.input.size(), c.edges)) {
          const Outcome paused = RunPaused(c.input, named, rewinds, at);
          const std::string where = std::string(c.name) + (named ? ", named" : "") +
                                    (rewinds ? "" : ", from a pipe") + ", paused at " +
                                    std::to_string(at);
          // The one pause is one kLater, wherever it falls: no step asks again
          // for what it had, nor decides on less than it needs.
          EXPECT_EQ(paused.laters, 1) << where;
          EXPECT_EQ(paused.said, whole.said) << where;
          EXPECT_TRUE(paused.output == whole.output) << where;
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(EncodingChoice, SaysLaterOnAShortHeadThenChoosesTheSame) {
  // Japanese after more than a window's worth of ASCII: a head cut short
  // anywhere before it would read as ASCII, Shift_JIS.
  std::string input;
  while (input.size() < DetectionWindow + 1000) input += "ASCII only\n";
  const std::size_t first = input.size();
  input += Lines(Encoding::kUtf8, 2000);
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, DetectionWindow, first - 1, first,
                         first + 1, first + 1500}) {
    Detection whole;
    {
      TextLineReader reader;
      MemorySource source(input);
      reader.Attach(&source);
      Error err;
      ASSERT_TRUE(ChooseEncoding(&reader, std::nullopt, &whole, &err));
    }
    PauseOnceSource source(input, at, /*rewinds=*/true);
    TextLineReader reader;
    reader.Attach(&source);
    EncodingChoice choice;
    Detection detection;
    Error err;
    EXPECT_EQ(choice.Choose(&reader, std::nullopt, &detection, &err), Choice::kLater) << at;
    EXPECT_EQ(choice.Choose(&reader, std::nullopt, &detection, &err), Choice::kChosen) << at;
    EXPECT_EQ(Describe(detection), Describe(whole)) << at;
    EXPECT_EQ(detection.encoding, Encoding::kUtf8);
  }
}

}  // namespace
