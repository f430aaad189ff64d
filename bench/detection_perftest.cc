// The cost of the encoding decision on one file's head, for callgrind:
//
//   valgrind --tool=callgrind --toggle-collect='*Decide*' build/detection_perftest slice.txt
//
// counts the instructions of the decision alone (the marks, the NUL bytes,
// the CR-only line ends, the ASCII skipped and the window judged), as the
// program will make it before the first byte is written. The count divided
// by the file's size is the decision's share of the instructions a byte.
// Everything the decision finds is printed, or link-time optimisation would
// leave out the work of finding it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "textio/detection.h"
#include "textio/encoding.h"

namespace {

struct Decision {
  Encoding encoding = Encoding::kShiftJis;
  bool text = true;
  bool weak = false;
  bool cr_line_ends = false;
  IllFormed ill_formed;  // in the window
};

// noinline: callgrind's --toggle-collect needs the function to be called.
[[gnu::noinline]] Decision Decide(const unsigned char* bytes, std::size_t size) {
  Decision decision;
  std::size_t bom_size = 0;
  for (Encoding encoding : {Encoding::kUtf16Le, Encoding::kUtf16Be, Encoding::kUtf8}) {
    const EncodingTable& table = TableOf(encoding);
    if (table.StartsWithBom(bytes, size)) {
      decision.encoding = encoding;
      bom_size = table.bom_size;
      break;
    }
  }
  if (bom_size == 0) {
    switch (LookForNul(bytes, size)) {
      case NulReading::kNotText:
        decision.text = false;
        return decision;
      case NulReading::kUtf16Le:
        decision.encoding = Encoding::kUtf16Le;
        break;
      case NulReading::kUtf16Be:
        decision.encoding = Encoding::kUtf16Be;
        break;
      case NulReading::kNone: {
        // The text ends at its first end-of-file mark, which is ASCII: the
        // skip may pass it. Only the window's end needs looking for.
        const std::size_t start = FirstNonAscii(bytes, size);
        const std::size_t limit = std::min(size, start + DetectionWindow + 3);
        const auto* mark = static_cast<const unsigned char*>(std::memchr(bytes, 0x1A, limit));
        const std::size_t end = mark ? static_cast<std::size_t>(mark - bytes) : limit;
        if (end <= start) break;  // ASCII to the end of the text: Shift_JIS
        const Judgement judgement =
            JudgeWindow(bytes + start, end - start, mark != nullptr || limit == size);
        decision.encoding = judgement.encoding;
        decision.weak = judgement.weak;
        decision.ill_formed = judgement.ill_formed;
        break;
      }
    }
  }
  if (decision.encoding == Encoding::kUtf16Le || decision.encoding == Encoding::kUtf16Be) {
    decision.ill_formed = CheckUtf16(bytes + bom_size, size - bom_size, decision.encoding, true);
  }
  decision.cr_line_ends = UsesCrLineEnds(bytes, size, decision.encoding);
  return decision;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: detection_perftest file\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::fprintf(stderr, "detection_perftest: %s: cannot be read\n", argv[1]);
    return 1;
  }
  const Decision decision =
      Decide(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::printf("%s: %s%s%s, %zu ill-formed in the window (the first at byte %zu of it)\n", argv[1],
              decision.text ? TableOf(decision.encoding).name : "not text",
              decision.weak ? " (weak)" : "", decision.cr_line_ends ? ", CR line ends" : "",
              decision.ill_formed.count, decision.ill_formed.first);
  return 0;
}
