// paraindent: writes a copy of a Shift_JIS text file to OutData/ with empty
// lines removed and each paragraph opened by an ideographic space.

#include <string>
#include <vector>

#include "app/console.h"
#include "app/format_file.h"
#include "app/interrupt.h"
#include "app/wildcards.h"

namespace {

constexpr char kProgram[] = "paraindent";

int Usage() {
  WriteError(std::string("usage: ") + kProgram +
             " file  (writes the formatted copy to OutData/file)\n");
  return 2;
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Usage();
  std::vector<std::string> names;
  std::string err;
  if (!ExpandWildcards(arguments[0], &names, &err)) {
    WriteError(std::string(kProgram) + ": " + err + "\n");
    return 1;
  }
  int status = 0;
  for (const std::string& name : names) {
    switch (FormatFile(name, FormatOptions{}, &err)) {
      case FormatResult::kWritten:
        continue;
      case FormatResult::kLooksLikeOption:
        return Usage();
      case FormatResult::kBadName:
        WriteError(std::string(kProgram) + ": " + err + "\n");
        return 2;
      case FormatResult::kFileError:
        break;
    }
    WriteError(std::string(kProgram) + ": " + err + "\n");
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallInterruptHandling();
  const int status = Run(ProgramArguments(argc, argv));
  HoldOwnConsoleWindow();
  return status;
}
