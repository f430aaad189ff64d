// Differential fuzzing: arbitrary bytes go through the real reader, rules and
// writer, with read and write buffer sizes drawn from the input, and must come
// out exactly as the plain whole-file version in the tests makes them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "format/paragraph_rules.h"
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
  if (size < 2) return 0;
  // Sizes from 1 byte up, so that CR LF pairs, 0x1A bytes and piece ends fall
  // on every side of a read or a flush.
  std::size_t read_size = 1 + data[0] % 64 * (data[0] >= 192 ? 97 : 1);
  std::size_t write_size = 1 + data[1] % 128 * 17;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string in_path = ScratchPath("in");
  const std::string out_path = ScratchPath("out");
  std::FILE* in = std::fopen(in_path.c_str(), "wb");
  if (!in || std::fwrite(input.data(), 1, input.size(), in) != input.size() || std::fclose(in) != 0)
    std::abort();

  TextLineReader reader(read_size);
  TextLineWriter writer(write_size);
  std::string err;
  if (!reader.Open(in_path, &err) || !writer.Open(out_path, &err)) std::abort();
  unsigned char buffer[LineBufferSize];
  LinePiece piece;
  ReadStatus status;
  while ((status = reader.ReadPiece(buffer, &piece, &err)) == ReadStatus::kPiece) {
    if (piece.size == 0 || piece.size > kMaxPieceSize || buffer[piece.size] != 0) std::abort();
    FormatPiece(buffer, piece, &writer);
  }
  reader.Close();
  if (status != ReadStatus::kEnd || !writer.Close(&err)) std::abort();

  if (ReadWhole(out_path) != ReferenceFormat(input)) {
    std::fprintf(stderr, "output differs from the reference (read size %zu, write size %zu)\n",
                 read_size, write_size);
    std::abort();
  }
  return 0;
}
