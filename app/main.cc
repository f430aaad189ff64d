// paraindent: writes a formatted copy of each Japanese text file named on
// the command line, with empty lines removed and each paragraph opened by an
// ideographic space.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/format_file.h"
#include "app/input_name.h"
#include "app/messages.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/wildcards.h"

namespace {

constexpr char Program[] = "paraindent";

void Report(const Error& error) { WriteError(MessageLine(error)); }

int Usage() {
  WriteError(Say(Text::kUsage) + "\n");
  return 2;
}

/// Prints help or version text on standard output, which must take it.
int Print(const std::string& text) {
  Error err;
  if (WriteOutput(text, &err)) return 0;
  // Nobody is left to read it, so nothing to tell.
  if (err.fault != Fault::kBrokenPipe) {
    err.subject = Say(Text::kStandardOutput);
    Report(err);
  }
  return 1;
}

int Help() {
  std::string help = Say(Text::kHelp);
  if (TakesDroppedFiles()) {
    help += '\n';
    help += Say(Text::kHelpForDrops);
  }
  return Print(help);
}

/// Prints a copy's figures after it is written: on standard output, or on
/// standard error for standard input (`name` empty), whose copy is standard
/// output. False when standard output's reader has gone; a failure to write
/// them is reported, and makes `status` 1.
bool PrintCounts(const ManuscriptCounts& counts, const std::string& name, int* status) {
  const std::string line =
      EscapeControlBytes(Say(Text::kCounts,
                             {name.empty() ? Say(Text::kStandardInput) : name,
                              std::to_string(counts.characters), std::to_string(counts.lines),
                              std::to_string(counts.paragraphs), std::to_string(counts.pages)})) +
      "\n";
  if (name.empty()) {
    WriteError(line);
    return true;
  }
  Error err;
  if (WriteOutput(line, &err)) return true;
  if (err.fault == Fault::kBrokenPipe) return false;
  err.subject = Say(Text::kStandardOutput);
  Report(err);
  *status = 1;
  return true;
}

/// The language the user reads: the system's interface language where it
/// says (Windows), unless LANG is set; elsewhere the locale's.
Language UserLanguage() {
  const char* lang = std::getenv("LANG");
  if (const std::optional<bool> japanese = InterfaceIsJapanese()) {
    if (!lang || !*lang) return *japanese ? Language::kJapanese : Language::kEnglish;
    return LanguageOfLocale(nullptr, nullptr, lang);
  }
  return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), lang);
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
    case CommandLine::Action::kFormat:
      break;
  }

  // Patterns first, so that every file one stands for is checked as if named.
  // One that matches nothing is a file error: the others are still written.
  int status = 0;
  std::vector<std::string> files;
  std::vector<bool> matched;  // for each of `files`: found by a pattern, not named
  for (const std::string& name : line.files) {
    if (name == StandardStreamName) {
      files.push_back(name);
    } else if (!ExpandWildcards(name, &files, &err)) {
      Report(err);
      status = 1;
    }
    matched.resize(files.size(), files.size() > 0 && files.back() != name);
  }

  // Every name is looked at before the first file is opened, so that a
  // command line that cannot be used touches nothing. A file a pattern found
  // under a name that cannot be used (a device's, as aux.txt is) was not the
  // user's to name: it is passed over, and the rest are written.
  bool names_usable = true;
  std::vector<std::string> usable;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    if (name == StandardStreamName || CheckInputName(name, &err)) {
      usable.push_back(name);
    } else if (matched[i]) {
      if (err.fault == Fault::kDeviceName) err = Error(Fault::kDeviceNameMatched, {err.args[0]});
      err.subject = name;
      Report(err);
      status = 1;
    } else {
      Report(err);
      names_usable = false;
    }
  }
  if (!names_usable) return 2;

  FormatOptions options;
  options.encoding = line.encoding;
  options.count = line.count;
  // Started by files dropped onto it, in a window that closes as it ends:
  // the user is told what was written where, as well as what went wrong.
  const bool own_window = HasOwnConsoleWindow();
  int written = 0;
  for (const std::string& name : usable) {
    FileReport report;
    const bool standard = name == StandardStreamName;
    FormatResult result = standard ? FormatStandardInput(options, &err, &report)
                                   : FormatFile(name, options, &err, &report);
    if (!line.quiet) {
      for (const Error& warning : report.warnings) Report(warning);
    }
    if (result == FormatResult::kOutputClosed) return 1;
    if (result == FormatResult::kFileError) {
      // One bad file does not end the run: the others are still written.
      Report(err);
      status = 1;
      continue;
    }
    if (report.counts && !PrintCounts(*report.counts, standard ? "" : name, &status)) return 1;
    if (own_window && !report.copy_path.empty()) {
      WriteError(EscapeControlBytes(Say(Text::kWrote, {report.copy_path})) + "\n");
      ++written;
    }
  }
  if (own_window && written > 0) WriteError(Say(Text::kWroteTotal, {std::to_string(written)}) + "\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallInterruptHandling();
  SetLanguage(UserLanguage());
  const int status = Run(ProgramArguments(argc, argv));
  // Started from Explorer, the window would close before it could be read.
  HoldOwnConsoleWindow(Say(Text::kPressEnter));
  return status;
}
