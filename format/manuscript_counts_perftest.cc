// How fast the manuscript counts go, apart from the formatting: feeds a file
// in the reader's block size and prints the speed and the figures.
//
//   manuscript_counts_perftest ENCODING FILE
//
// Make a corpus with make_corpus (see bench/run.sh).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/manuscript_counts.h"
#include "textio/encoding.h"

int main(int argc, char** argv) {
  NamedEncoding named;
  if (argc != 3 || !EncodingFromLabel(argv[1], &named)) {
    std::fprintf(stderr, "usage: manuscript_counts_perftest encoding file\n");
    return 2;
  }
  const Encoding encoding = named.encoding;
  // Reads the whole file as raw bytes. A file that cannot be opened leaves the stream failed but
  // not at its end, so the check below reports it.
  std::ifstream in(argv[2], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "manuscript_counts_perftest: %s: cannot read\n", argv[2]);
    return 1;
  }
  // Blocks are cut at fixed offsets, not at character boundaries; the counter carries a cut-off
  // character across to the next Feed.
  constexpr std::size_t Block = 256 * 1024;  // the reader's read size
  constexpr int Rounds = 5;
  std::vector<double> seconds;
  ManuscriptCounts counts;
  for (int round = 0; round < Rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    // A fresh counter each round, so the figures never add up across rounds; its construction and
    // Counts() fall inside the timed span.
    ManuscriptCounter counter(encoding);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += Block)
      counter.Feed(bytes + at, std::min(Block, text.size() - at));
    counts = counter.Counts();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    seconds.push_back(std::chrono::duration<double>(elapsed).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // With five sorted times, index 2 is the middle one, so a single slow or fast round does not
  // move it.
  const double median = seconds[Rounds / 2];
  std::printf("%s, %zu bytes: %.0f MB/s (median of %d rounds)\n", argv[1], text.size(),
              static_cast<double>(text.size()) / median / 1e6, Rounds);
  std::printf("  %llu characters, %llu lines, %llu paragraphs, %llu rows, %llu pages\n",
              static_cast<unsigned long long>(counts.characters),
              static_cast<unsigned long long>(counts.lines),
              static_cast<unsigned long long>(counts.paragraphs),
              static_cast<unsigned long long>(counts.rows),
              static_cast<unsigned long long>(counts.pages));
  return 0;
}
