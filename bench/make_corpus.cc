// Writes a manuscript of the given size to standard output, for the
// benchmark: make_corpus MEBIBYTES [SEED [ENCODING [narrative|dialogue|long]]]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/manuscript.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: make_corpus mebibytes [seed [encoding [narrative|dialogue|long]]]\n");
    return 2;
  }
  const long mebibytes = std::strtol(argv[1], nullptr, 10);
  std::uint32_t seed =
      argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  NamedEncoding named;
  if (argc > 3 && !EncodingFromLabel(argv[3], &named)) {
    std::fprintf(stderr, "make_corpus: unknown encoding '%s'\n", argv[3]);
    return 2;
  }
  Shape shape = Shape::kNarrative;
  if (argc > 4 && std::strcmp(argv[4], "dialogue") == 0) shape = Shape::kDialogue;
  if (argc > 4 && std::strcmp(argv[4], "long") == 0) shape = Shape::kLong;
  std::string chunk;
  for (long written = 0; written < mebibytes; ++written) {
    chunk.clear();
    // Each mebibyte from its own seed; ends on a line end, so no line is cut.
    AppendManuscript(1 << 20, seed++, &chunk, named.encoding, shape);
    if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
