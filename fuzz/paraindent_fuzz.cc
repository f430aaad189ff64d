// Differential fuzzing: arbitrary bytes go through the real detection, reader,
// rules and writer, with read and write buffer sizes, the encoding (named,
// or left to detection) and the settings drawn from the input, and must come
// out exactly as the plain whole-file version in the tests makes them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "format/format_text.h"
#include "tests/reference_format.h"
#include "textio/byte_stream.h"
#include "textio/choose_encoding.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace {

/// Openers to draw from: the words, the words with more, characters of one
/// to four bytes, twins, and characters the byte encodings cannot hold.
constexpr const char* Openers[] = {
    "document", "wide", "wide―…", "「『（", "【］", "｢(", "※ ◇", "—〜", "𠮷a", "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  // Sizes from 1 byte up, so that CR LF pairs, 0x1A bytes and piece ends fall
  // on every side of a read or a flush.
  const std::size_t read_size = 1 + data[0] % 64 * (data[0] >= 192 ? 97 : 1);
  const std::size_t write_size = 1 + data[1] % 128 * 17;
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
  const std::string input(reinterpret_cast<const char*>(data + 5), size - 5);

  MemorySource source(input, read_size);
  StringSink sink;
  TextLineReader reader(read_size);
  TextLineWriter writer(write_size);
  reader.Attach(&source);
  writer.Attach(&sink);
  bool refused;
  const std::string expected = ReferenceFormat(input, named, &refused, settings);
  Detection detection;
  Error err;
  if (!ChooseEncoding(&reader, named, &detection, &err)) {
    if (!refused) std::abort();
    return 0;
  }
  if (refused) std::abort();
  LineTally tally;
  TextEnd end;
  if (!FormatText(&reader, detection, settings, &writer, &tally, &err) ||
      !reader.FinishInput(&end, &err) || !writer.Flush(&err))
    std::abort();
  if (sink.bytes() != expected) {
    std::fprintf(stderr, "output differs from the reference (read size %zu, write size %zu, %s)\n",
                 read_size, write_size, TableOf(detection.encoding).name);
    std::abort();
  }
  // Every line of the input is counted once, as one of four kinds.
  if (tally.lines_in != tally.kept + tally.indented + tally.dropped + tally.blank) std::abort();
  return 0;
}
