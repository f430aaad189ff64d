// The formatter's run over one file, with the kernel named, for callgrind:
//
//   valgrind --tool=callgrind build/kernel_perftest sse2 slice.txt
//
// reads the file into memory, then formats it with the defaults into a sink
// that keeps nothing, as the program would with the kernel named (the
// program takes the fastest the machine has; this holds each against the
// others on the same machine). Prints the output's size, so that none of the
// work is left out.
#include <cstdio>
#include <cstring>
#include <string>

#include "format/format_text.h"
#include "format/text_run.h"
#include "textio/byte_stream.h"

namespace {

/// Counts what it is given, and keeps none of it.
class DiscardingSink : public ByteSink {
 public:
  bool Write(const unsigned char*, std::size_t size, Error*) override {
    written += size;
    return true;
  }
  std::size_t written = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kernel_perftest scalar|sse2|avx2 file\n");
    return 2;
  }
  bool named = false;
  for (Kernel kernel : {Kernel::kScalar, Kernel::kSse2, Kernel::kAvx2, Kernel::kWasmSimd}) {
    if (std::strcmp(argv[1], KernelName(kernel)) != 0) continue;
    if (!UseKernel(kernel)) {
      std::fprintf(stderr, "kernel_perftest: %s does not run here\n", argv[1]);
      return 1;
    }
    named = true;
  }
  if (!named) {
    std::fprintf(stderr, "kernel_perftest: no kernel %s\n", argv[1]);
    return 2;
  }
  std::string text;
  if (std::FILE* file = std::fopen(argv[2], "rb")) {
    char block[1 << 16];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    std::fclose(file);
  } else {
    std::fprintf(stderr, "kernel_perftest: cannot read %s\n", argv[2]);
    return 1;
  }
  MemorySource source(text, TextLineReader::DefaultReadSize);
  DiscardingSink sink;
  TextRun run;
  run.Start(&source, RunOptions{});
  Error err;
  if (run.Decide(&err) != TextRun::Status::kDone ||
      run.Format(&sink, &err) != TextRun::Status::kDone) {
    std::fprintf(stderr, "kernel_perftest: the run failed\n");
    return 1;
  }
  std::printf("%s: %zu bytes in, %zu out\n", KernelName(CurrentKernel()), text.size(),
              sink.written);
  return 0;
}
