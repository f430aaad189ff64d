// paraindent: writes a copy of a Shift_JIS text file to OutData/ with empty
// lines removed and each paragraph opened by an ideographic space.

#include <cstdio>
#include <string>

#include "app/format_file.h"
#include "app/interrupt.h"

namespace {

constexpr char kProgram[] = "paraindent";

int Usage() {
  std::fprintf(stderr, "usage: %s file  (writes the formatted copy to OutData/file)\n", kProgram);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  InstallInterruptHandling();
  std::string err;
  switch (FormatFile(argv[1], FormatOptions{}, &err)) {
    case FormatResult::kWritten:
      return 0;
    case FormatResult::kLooksLikeOption:
      return Usage();
    case FormatResult::kBadName:
      std::fprintf(stderr, "%s: %s\n", kProgram, err.c_str());
      return 2;
    case FormatResult::kFileError:
      break;
  }
  std::fprintf(stderr, "%s: %s\n", kProgram, err.c_str());
  return 1;
}
