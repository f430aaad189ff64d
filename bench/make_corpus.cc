// Writes a Shift_JIS manuscript of the given size to standard output, for the
// benchmark: make_corpus MEBIBYTES [SEED]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/manuscript.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_corpus mebibytes [seed]\n");
    return 2;
  }
  const long mebibytes = std::strtol(argv[1], nullptr, 10);
  std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  std::string chunk;
  for (long written = 0; written < mebibytes; ++written) {
    chunk.clear();
    // Each mebibyte from its own seed; ends on a line end, so no line is cut.
    AppendManuscript(1 << 20, seed++, &chunk);
    if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
