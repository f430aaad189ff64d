// Differential fuzzing: arbitrary bytes go through the real detection, reader,
// rules and writer, with read and write buffer sizes and the encoding (named,
// or left to detection) drawn from the input, and must come out exactly as
// the plain whole-file version in the tests makes them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

#include "format/format_text.h"
#include "tests/reference_format.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace {

std::string ScratchPath(const char* name) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/paraindent-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return dir + "/" + name;
}

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) std::abort();
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Sizes from 1 byte up, so that CR LF pairs, 0x1A bytes and piece ends fall
  // on every side of a read or a flush.
  std::size_t read_size = 1 + data[0] % 64 * (data[0] >= 192 ? 97 : 1);
  std::size_t write_size = 1 + data[1] % 128 * 17;
  // Mostly detection, which sees every encoding's marks; now and then each
  // encoding by name.
  std::optional<Encoding> named;
  if (data[2] >= 251) named = static_cast<Encoding>(data[2] - 251);
  std::string input(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::string in_path = ScratchPath("in");
  const std::string out_path = ScratchPath("out");
  std::FILE* in = std::fopen(in_path.c_str(), "wb");
  if (!in || std::fwrite(input.data(), 1, input.size(), in) != input.size() || std::fclose(in) != 0)
    std::abort();

  TextLineReader reader(read_size);
  TextLineWriter writer(write_size);
  std::string err;
  if (!reader.Open(in_path, &err)) std::abort();
  bool refused;
  const std::string expected = ReferenceFormat(input, named, &refused);
  Detection detection;
  if (!ChooseEncoding(&reader, named, &detection, &err)) {
    if (!refused) std::abort();
    return 0;
  }
  if (refused || !writer.Open(out_path, &err)) std::abort();
  if (!FormatText(&reader, detection, &writer, &err) || !writer.Close(&err)) std::abort();
  reader.Close();

  if (ReadWhole(out_path) != expected) {
    std::fprintf(stderr, "output differs from the reference (read size %zu, write size %zu, %s)\n",
                 read_size, write_size, TableOf(detection.encoding).name);
    std::abort();
  }
  return 0;
}
