// paraindent: writes a formatted copy of each Japanese text file named on
// the command line, with empty lines removed and each paragraph opened by an
// ideographic space.

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/find_settings.h"
#include "app/format_file.h"
#include "app/input_files.h"
#include "app/input_name.h"
#include "app/messages.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "platform/wildcards.h"

namespace {

constexpr char Program[] = "paraindent";

void Report(const Error& error) { WriteError(MessageLine(error)); }

int Usage() {
  WriteError(UsageLine());
  return 2;
}

/// Prints help or version text on standard output, which must take it.
int Print(const std::string& text) {
  Error err;
  if (WriteOutput(text, &err)) return 0;
  // Nobody is left to read it, so nothing to tell.
  if (err.fault != Fault::kBrokenPipe) {
    err.subject = "standard output";
    Report(err);
  }
  return 1;
}

int Help() {
  const std::string platform = PlatformHelp();
  return Print(HelpText() + (platform.empty() ? "" : "\n" + platform));
}

/// Prints the settings each input would be formatted with; standard input's
/// (those of the current folder) when no input is named.
int ShowSettings(const CommandLine& line) {
  SettingsFinder finder(line);
  std::vector<std::string> inputs = line.files;
  if (inputs.empty()) inputs.push_back(StandardStreamName);
  std::string report;
  for (const std::string& name : inputs) {
    InputSettings settings;
    Error err;
    if (!finder.Find(name, name != StandardStreamName && IsFolder(name), &settings, &err)) {
      Report(err);
      return 2;
    }
    report += (report.empty() ? "" : "\n") + SettingsReport(name, settings);
  }
  return Print(report);
}

int Run(const std::vector<std::string>& arguments) {
  // Double-clicked: no file, and a window that would close at once. Tell
  // what the program is for instead of the usage line.
  if (arguments.empty() && HasOwnConsoleWindow()) return Help();
  CommandLine line;
  Error err;
  if (!ParseCommandLine(arguments, &line, &err)) {
    if (err.fault != Fault::kNone) Report(err);
    return Usage();
  }
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return Help();
    case CommandLine::Action::kVersion:
      return Print(std::string(Program) + " " PARAINDENT_VERSION "\n");
    case CommandLine::Action::kShowSettings:
      return ShowSettings(line);
    case CommandLine::Action::kFormat:
      break;
  }

  // Patterns first, so that every file one stands for is checked as if named.
  // One that matches nothing is a file error: the others are still written.
  int status = 0;
  std::vector<std::string> names;
  for (const std::string& name : line.files) {
    if (name == StandardStreamName) {
      names.push_back(name);
    } else if (!ExpandWildcards(name, &names, &err)) {
      Report(err);
      status = 1;
    }
  }

  // Every name is looked at before the first file is opened, so that a
  // command line that cannot be used touches nothing.
  bool names_usable = true;
  for (const std::string& name : names) {
    if (name != StandardStreamName && !CheckInputName(name, &err)) {
      Report(err);
      names_usable = false;
    }
  }
  if (!names_usable) return 2;

  // A folder stands for the .txt files below it, each formatted as if named.
  std::vector<InputFile> inputs;
  for (const std::string& name : names) {
    if (name == StandardStreamName || !IsFolder(name)) {
      const OutputPlace place = name == StandardStreamName ? OutputPlace{} : PlaceOutput(name);
      inputs.push_back(InputFile{name, place, {}});
      continue;
    }
    const std::size_t first = inputs.size();
    AddFolderFiles(name, &inputs);
    for (std::size_t i = first; i < inputs.size(); ++i) {
      if (!inputs[i].error && !CheckInputName(inputs[i].name, &err)) {
        Report(err);
        names_usable = false;
      }
    }
  }
  if (!names_usable) return 2;

  // Every settings file the run will use is read and checked before the
  // first file is touched, so that a bad one touches nothing.
  SettingsFinder finder(line);
  std::vector<FormatOptions> options;
  for (const InputFile& input : inputs) {
    InputSettings settings;
    if (!input.error && !finder.Find(input.name, false, &settings, &err)) {
      Report(err);
      return 2;
    }
    options.push_back(settings.options);
  }

  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const InputFile& input = inputs[i];
    if (input.error) {
      // A folder that gave no file: a file error, in its turn.
      Report(*input.error);
      status = 1;
      continue;
    }
    FormatResult result = input.name == StandardStreamName
                              ? FormatStandardInput(options[i], &err)
                              : FormatFile(input.name, input.place, options[i], &err);
    if (result == FormatResult::kOutputClosed) return 1;
    if (result == FormatResult::kFileError) {
      // One bad file does not end the run: the others are still written.
      Report(err);
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallInterruptHandling();
  const int status = Run(ProgramArguments(argc, argv));
  // Started from Explorer, the window would close before it could be read.
  HoldOwnConsoleWindow();
  return status;
}
