// Differential fuzzing: arbitrary bytes go through the real run (detection,
// reader, rules and writer), with read and write buffer sizes, the encoding
// (named, or left to detection), the settings, the copy's encoding and
// whether the source pauses drawn from the input, and must come out exactly
// as the plain whole-file version in the tests makes them (where the copy
// is in the input's encoding). Whatever the copy's encoding, formatting the
// copy again with the same settings, its encoding named, changes nothing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "format/manuscript_rules.h"
#include "format/text_run.h"
#include "tests/reference_format.h"
#include "textio/byte_stream.h"

namespace {

/// Openers to draw from: the words, the words with more, characters of one
/// to four bytes, twins, and characters the byte encodings cannot hold.
constexpr const char* Openers[] = {
    "document", "wide", "wide―…", "「『（", "【］", "｢(", "※ ◇", "—〜", "𠮷a", "",
};

/// Bytes in memory whose reads say ReadLater now and then (every other
/// read, when `pauses`), as the page's file does while it is read ahead.
class PausingSource : public MemorySource {
 public:
  PausingSource(std::string_view bytes, std::size_t chunk, bool pauses)
      : MemorySource(bytes, chunk), pauses_(pauses) {}
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error* err) override {
    if (pauses_ && (paused_ = !paused_)) return ReadLater;
    return MemorySource::Read(bytes, size, err);
  }

 private:
  bool pauses_;
  bool paused_ = false;
};

/// Calls `step` again while it says kLater: a source that pauses every other
/// read brings a step at least one read further each time, so twice its
/// reads, and a few more, bound the calls.
template <class Step>
TextRun::Status Carry(Step step, std::size_t bound) {
  TextRun::Status status;
  std::size_t calls = 0;
  while ((status = step()) == TextRun::Status::kLater) {
    if (++calls > bound) std::abort();  // a run that never ends
  }
  return status;
}

/// Whether `text` holds a CR that no LF follows, in the encoding's units.
bool HoldsLoneCr(const std::string& text, Encoding encoding) {
  const EncodingTable& table = TableOf(encoding);
  const auto unit = [&](std::size_t at) {
    if (table.unit == 1) return static_cast<unsigned>(static_cast<unsigned char>(text[at]));
    const auto high = static_cast<unsigned char>(text[at + (table.big_endian ? 0 : 1)]);
    const auto low = static_cast<unsigned char>(text[at + (table.big_endian ? 1 : 0)]);
    return static_cast<unsigned>(high << 8 | low);
  };
  for (std::size_t at = 0; at + table.unit <= text.size(); at += table.unit) {
    if (unit(at) == 0x0D && (at + 2 * table.unit > text.size() || unit(at + table.unit) != 0x0A))
      return true;
  }
  return false;
}

/// One run of the input, as the fuzzer's input says, with `kernel`: aborts
/// when its output or its verdict differs from the reference's.
void RunOne(const std::string& input, const std::string& expected, bool refused,
            std::size_t read_size, std::size_t write_size, bool pauses,
            const std::optional<NamedEncoding>& named, const Settings& settings, Kernel kernel) {
  PausingSource source(input, read_size, pauses);
  StringSink sink;
  TextRun run(read_size, write_size);
  RunOptions options;
  options.encoding = named;
  options.settings = settings;
  options.tally = true;
  run.Start(&source, options);
  // A source that can start again may be read through more than once while
  // the encoding is chosen.
  const std::size_t bound = 4 * (input.size() / read_size) + 16;
  Error err;
  const TextRun::Status decided = Carry([&] { return run.Decide(&err); }, bound);
  if (decided == TextRun::Status::kFailed) {
    if (!refused) std::abort();
    return;
  }
  if (refused) std::abort();
  const CopyEncoding copy = run.copy_encoding();
  if (Carry([&] { return run.Format(&sink, &err); }, bound) != TextRun::Status::kDone) {
    // Only a copy in another encoding refuses a text, for a character it
    // lacks or bytes that are none; it is never written otherwise.
    if (copy.same || (err.fault != Fault::kNoFormInEncoding && err.fault != Fault::kIllFormedInput))
      std::abort();
    return;
  }
  // The reference formats bytes and knows no rule; the rules' own reference
  // is held against them in their unit test.
  const bool rules_on = ManuscriptRules(settings).active();
  if (copy.same && !rules_on && sink.bytes() != expected) {
    std::fprintf(stderr,
                 "output differs from the reference (read size %zu, write size %zu, %s, %s, "
                 "kernel %s)\n",
                 read_size, write_size, TableOf(run.detection().encoding).name,
                 pauses ? "pausing" : "waiting", KernelName(kernel));
    std::abort();
  }
  // Every line of the input is counted once, as one of four kinds.
  const LineTally& tally = run.tally();
  if (tally.lines_in != tally.kept + tally.indented + tally.dropped + tally.blank) std::abort();

  // Formatted again, with the same settings and the copy's encoding named:
  // nothing changes. Not where the input holds a lone CR, which a text with
  // LF line ends keeps as text: the copy may then hold one, or a CR LF pair
  // of it and the line end after it, and read otherwise; nor with scenes and
  // normalise together, where a line of scene marks after more than 64 bytes
  // of leading spaces becomes one in the copy.
  const bool scenes_normalised = settings.blank_lines == BlankLines::kScenes &&
                                 settings.leading_spaces == LeadingSpaces::kNormalise;
  if (scenes_normalised || HoldsLoneCr(input, run.detection().encoding) ||
      HoldsLoneCr(sink.bytes(), copy.encoding))
    return;
  MemorySource copy_source(sink.bytes(), read_size);
  StringSink again;
  TextRun second(read_size, write_size);
  options.encoding = NamedEncoding{copy.encoding};
  second.Start(&copy_source, options);
  if (Carry([&] { return second.Decide(&err); }, bound) != TextRun::Status::kDone ||
      Carry([&] { return second.Format(&again, &err); }, bound) != TextRun::Status::kDone) {
    std::fprintf(stderr, "the copy (%s) is refused when formatted again\n",
                 TableOf(copy.encoding).name);
    std::abort();
  }
  if (again.bytes() != sink.bytes()) {
    std::fprintf(stderr, "formatting the copy (%s) again changes it\n",
                 TableOf(copy.encoding).name);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  // Sizes from 1 byte up, so that CR LF pairs, 0x1A bytes and piece ends fall
  // on every side of a read or a flush.
  const std::size_t read_size = 1 + data[0] % 64 * (data[0] >= 192 ? 97 : 1);
  const std::size_t write_size = 1 + data[1] % 128 * 17;
  const bool pauses = data[1] >= 128;
  // Mostly detection, which sees every encoding's marks; now and then each
  // encoding by name (against whatever mark the input has), or UTF-16 in
  // the order of its mark.
  std::optional<NamedEncoding> named;
  if (data[2] >= 251) named = NamedEncoding{static_cast<Encoding>(data[2] - 251)};
  if (data[2] == 250) named = NamedEncoding{Encoding::kUtf16Le, true};
  // The settings: the defaults half of the time, every other one mixed.
  Settings settings;
  if (data[3] & 1) {
    settings.openers = Openers[data[4] % std::size(Openers)];
    settings.blank_lines = static_cast<BlankLines>((data[3] >> 1 & 3) % 3);
    settings.scene_break = 1 + (data[3] >> 3 & 3);
    if (data[3] & 0x20) settings.leading_spaces = LeadingSpaces::kNormalise;
    if (data[3] & 0x40) settings.line_ends = LineEnds::kLf;
  }
  // The manuscript rules, drawn from the input's last byte, with the other
  // settings now and then.
  const unsigned char drawn = data[size - 1];
  if ((data[3] & 1) && (drawn & 1)) {
    settings.halfwidth_marks = static_cast<HalfwidthMarks>(drawn >> 1 & 1);
    settings.ellipses = static_cast<Ellipses>((drawn >> 2 & 3) % 3);
    settings.dashes = static_cast<Dashes>(drawn >> 4 & 1);
    settings.closing_period = static_cast<ClosingPeriod>(drawn >> 5 & 1);
    settings.marks_space = static_cast<MarksSpace>(drawn >> 6 & 1);
    settings.trailing_spaces = static_cast<TrailingSpaces>(drawn >> 7 & 1);
  }
  // The copy's encoding: the input's own half of the time, else any.
  if (data[3] & 0x80) settings.output_encoding = static_cast<OutputEncoding>((data[4] >> 4) % 7);
  const std::string input(reinterpret_cast<const char*>(data + 5), size - 5);
  bool refused;
  const std::string expected = ReferenceFormat(input, named, &refused, settings);
  // Every kernel of the formatter's loop this build has and this machine
  // runs, each held to the reference.
  for (Kernel kernel : {Kernel::kScalar, Kernel::kSse2, Kernel::kAvx2, Kernel::kWasmSimd}) {
    if (!UseKernel(kernel)) continue;
    RunOne(input, expected, refused, read_size, write_size, pauses, named, settings, kernel);
  }
  UseKernel(BestKernel());
  return 0;
}
