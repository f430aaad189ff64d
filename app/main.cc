// paraindent: writes a formatted copy of each Japanese text file named on
// the command line, with empty lines removed and each paragraph opened by an
// ideographic space.

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/format_file.h"
#include "app/input_name.h"
#include "app/interrupt.h"
#include "app/standard_streams.h"

namespace {

constexpr char kProgram[] = "paraindent";

// The one place a message is printed: always one line, whatever the name holds.
void Report(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, EscapeControlBytes(message).c_str());
}

int Usage() {
  std::fputs(UsageLine().c_str(), stderr);
  return 2;
}

/// Prints help or version text on standard output, which must take it.
int Print(const std::string& text) {
  std::string reason;
  if (WriteStandardOutputText(text, &reason)) return 0;
  // Nobody is left to read it, so nothing to tell.
  if (!IsBrokenPipe(reason)) Report("standard output: " + reason);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  InstallInterruptHandling();
  CommandLine line;
  std::string err;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &line, &err)) {
    if (!err.empty()) Report(err);
    return Usage();
  }
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return Print(HelpText());
    case CommandLine::Action::kVersion:
      return Print(std::string(kProgram) + " " PARAINDENT_VERSION "\n");
    case CommandLine::Action::kFormat:
      break;
  }

  // Every name is looked at before the first file is opened, so that a
  // command line that cannot be used touches nothing.
  bool names_usable = true;
  for (const std::string& name : line.files) {
    if (name != kStandardStreamName && !CheckInputName(name, &err)) {
      Report(err);
      names_usable = false;
    }
  }
  if (!names_usable) return 2;

  const FormatOptions options{line.encoding};
  int status = 0;
  for (const std::string& name : line.files) {
    FormatResult result = name == kStandardStreamName ? FormatStandardInput(options, &err)
                                                      : FormatFile(name, options, &err);
    if (result == FormatResult::kOutputClosed) return 1;
    if (result == FormatResult::kFileError) {
      // One bad file does not end the run: the others are still written.
      Report(err);
      status = 1;
    }
  }
  return status;
}
