// Runs the fuzz target on every file of a folder, once each, with any
// compiler: ctest replays fuzz/seeds this way in the ordinary build, so that
// the fuzzer's checks (the output against the reference formatter, a run
// that ends, the lines' tally) hold on them at every change. Crashing inputs
// found by fuzzing are kept there as seeds, so that they stay fixed.
//
//   replay_seeds FOLDER

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: replay_seeds FOLDER\n");
    return 2;
  }
  std::error_code error;
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  }
  if (error || seeds.empty()) {
    std::fprintf(stderr, "replay_seeds: no seeds in %s\n", argv[1]);
    return 1;
  }
  for (const auto& seed : seeds) {
    std::ifstream file(seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
      std::fprintf(stderr, "replay_seeds: cannot read %s\n", seed.string().c_str());
      return 1;
    }
    // A failed check aborts, naming the seed first.
    std::fprintf(stderr, "%s\n", seed.filename().string().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu seeds replayed\n", seeds.size());
  return 0;
}
