// paraindent: writes a formatted copy of each Japanese text file named on
// the command line, with empty lines removed and each paragraph opened by an
// ideographic space.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/find_settings.h"
#include "app/format_file.h"
#include "app/input_files.h"
#include "app/input_name.h"
#include "app/options.h"
#include "app/progress_line.h"
#include "app/run_files.h"
#include "app/show_settings.h"
#include "messages/messages.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "platform/wildcards.h"

namespace {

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
  std::string help = Say(Text::kHelp, {OptionsHelp(CurrentLanguage() == Language::kJapanese)});
  if (TakesDroppedFiles()) {
    help += '\n';
    help += Say(Text::kHelpForDrops);
  }
  return Print(help);
}

/// Prints a copy's figures after it is written, named by `name` (empty for
/// standard input): on standard output, or on standard error when
/// `to_error`, for a run in which standard output carries a copy. False when
/// standard output's reader has gone; a failure to write them is reported,
/// and makes `status` 1.
bool PrintCounts(const ManuscriptCounts& counts, const Settings& settings, const std::string& name,
                 bool to_error, int* status) {
  const std::string line =
      EscapeControlBytes(
          Say(Text::kCounts, {name.empty() ? Say(Text::kStandardInput) : name,
                              std::to_string(counts.characters), std::to_string(counts.lines),
                              std::to_string(counts.paragraphs), std::to_string(counts.pages)}) +
          LayoutCountsText(counts, settings.layout, settings.length)) +
      "\n";
  if (to_error) {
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
    const bool is_folder = name != StandardStreamName && IsFolder(name);
    const bool found = finder.Find(name, is_folder, &settings, &err);
    for (const Error& warning : settings.warnings) Report(warning);
    if (!found) {
      Report(err);
      return 2;
    }
    if (!report.empty()) report += '\n';
    report += SettingsReport(name, settings);
    if (!is_folder) continue;
    // The files below a folder take the settings file nearest to them: each
    // other settings file that some of them take is shown too, once, under
    // the name of the folder that holds it.
    std::vector<InputFile> files;
    AddFolderFiles(name, &files);
    std::set<std::string> looked_at, shown = {settings.file};
    for (const InputFile& file : files) {
      if (file.error) continue;
      const std::string folder = FolderOf(file.name);
      if (!looked_at.insert(folder).second) continue;
      InputSettings below;
      const bool found_below = finder.Find(folder, true, &below, &err);
      for (const Error& warning : below.warnings) Report(warning);
      if (!found_below) {
        Report(err);
        return 2;
      }
      if (!shown.insert(below.file).second) continue;
      report += '\n' + SettingsReport(FolderOf(below.file), below);
    }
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
      return Print(std::string(ProgramName) + " " PARAINDENT_VERSION "\n");
    case CommandLine::Action::kShowSettings:
      return ShowSettings(line);
    case CommandLine::Action::kFormat:
      break;
  }

  // Patterns first, so that every file one stands for is checked as if named.
  // One that matches nothing is a file error: the others are still written.
  int status = 0;
  std::vector<std::string> names;
  std::vector<bool> matched;  // for each of `names`: found by a pattern, not named
  for (const std::string& name : line.files) {
    if (name == StandardStreamName) {
      names.push_back(name);
    } else if (!ExpandWildcards(name, &names, &err)) {
      Report(err);
      status = 1;
    }
    matched.resize(names.size(), names.size() > 0 && names.back() != name);
  }

  // Every name is looked at before the first file is opened, so that a
  // command line that cannot be used touches nothing. A file a pattern or a
  // folder found under a name that cannot be used (a device's, as aux.txt
  // is) was not the user's to name: it is passed over, and the rest are
  // written. A folder stands for the .txt files below it, each formatted as
  // if named.
  bool names_usable = true;
  std::vector<InputFile> inputs;
  const auto pass_over = [&](const std::string& name) {
    if (err.fault == Fault::kDeviceName) err = Error(Fault::kDeviceNameMatched, {err.args[0]});
    err.subject = name;
    Report(err);
    status = 1;
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name == StandardStreamName) {
      inputs.push_back(InputFile{name, OutputPlace{}, {}, {}});
    } else if (!CheckInputName(name, &err)) {
      if (matched[i]) {
        pass_over(name);
      } else {
        Report(err);
        names_usable = false;
      }
    } else if (!IsFolder(name)) {
      inputs.push_back(InputFile{name, PlaceOutput(name), {}, {}});
    } else {
      std::vector<InputFile> found;
      AddFolderFiles(name, &found);
      for (InputFile& input : found) {
        if (!input.error && !CheckInputName(input.name, &err)) {
          pass_over(input.name);
          continue;
        }
        inputs.push_back(std::move(input));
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
    const bool found = input.error || finder.Find(input.name, false, &settings, &err);
    if (!line.quiet) {
      for (const Error& warning : settings.warnings) Report(warning);
    }
    if (!found) {
      Report(err);
      return 2;
    }
    // A length is checked whether or not the counts are printed.
    settings.options.count = line.count || !settings.options.settings.length.IsOpen();
    options.push_back(settings.options);
  }

  // Started by files dropped onto it, in a window that closes as it ends:
  // the user is told what was written where, as well as what went wrong.
  const bool own_window = HasOwnConsoleWindow();
  int written = 0;
  // A copy outside its length makes the status 3, unless something worse happened.
  bool outside_length = false;
  // Standard input's copy goes to standard output: every count of the run
  // then goes to standard error, so that none is written into that copy.
  const bool output_is_a_copy =
      std::any_of(inputs.begin(), inputs.end(),
                  [](const InputFile& input) { return input.name == StandardStreamName; });
  // What is told of each file, in the order of the files, whichever job
  // finished first. False when standard output's reader has gone.
  const auto report_file = [&](std::size_t index, FormatResult result, const FileReport& report,
                               const Error& failure) {
    const InputFile& input = inputs[index];
    const bool standard = input.name == StandardStreamName;
    if (!line.quiet) {
      for (const Error& warning : report.warnings) Report(warning);
    }
    if (result == FormatResult::kOutputClosed) return false;
    if (result == FormatResult::kFileError) {
      // One bad file does not end the run: the others are still written.
      Report(failure);
      status = 1;
      return true;
    }
    if (report.counts) {
      const Settings& settings = options[index].settings;
      const LengthVerdict verdict =
          JudgeLength(report.counts->PagesOfLayout(settings.layout), settings.length);
      const bool outside =
          verdict.kind == LengthVerdict::Kind::kOver || verdict.kind == LengthVerdict::Kind::kUnder;
      outside_length = outside_length || outside;
      if (line.count) {
        if (!PrintCounts(*report.counts, settings, standard ? "" : input.name, output_is_a_copy,
                         &status))
          return false;
      } else if (outside && !line.quiet) {
        WriteError(std::string(ProgramName) + ": " +
                   EscapeControlBytes(Say(
                       report.counts->PagesOfLayout(settings.layout) == 1 ? Text::kOutsideLengthOne
                                                                          : Text::kOutsideLength,
                       {standard ? Say(Text::kStandardInput) : input.name,
                        LengthVerdictText(verdict, settings.length),
                        std::to_string(report.counts->PagesOfLayout(settings.layout)),
                        LayoutName(settings.layout)})) +
                   "\n");
      }
    }
    if (own_window && !report.copy_path.empty()) {
      WriteError(EscapeControlBytes(Say(Text::kWrote, {report.copy_path})) + "\n");
      ++written;
    }
    return true;
  };
  const unsigned jobs = line.jobs > 0 ? line.jobs : UsableProcessors();
  ProgressLine progress(!line.quiet && ErrorIsTerminal(), inputs.size());
  // A run of more than one file flushes its folders' entries after the moves,
  // once a batch; a single file's run stays as it always was.
  const bool flush_folders = inputs.size() > 1;
  std::size_t first = 0;
  while (first < inputs.size()) {
    // Standard input is formatted in its turn, alone.
    if (inputs[first].name == StandardStreamName) {
      FileReport report;
      const FormatResult result = FormatStandardInput(options[first], &err, &report);
      progress.Clear();
      if (!report_file(first, result, report, err)) return 1;
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last < inputs.size() && inputs[last].name != StandardStreamName) ++last;
    const bool went_on = RunCopies(
        last - first, jobs, flush_folders, &progress,
        [&](std::size_t i, CopyJob* job) {
          const InputFile& input = inputs[first + i];
          job->options = &options[first + i];
          if (input.error) {
            // A folder that gave no file: a file error, in its turn.
            job->result = FormatResult::kFileError;
            job->err = *input.error;
            return;
          }
          job->input_name = input.name;
          job->place = input.place;
          job->found = input.found ? &*input.found : nullptr;
        },
        [&](std::size_t i, const CopyJob& job) {
          return report_file(first + i, job.result, job.report, job.err);
        },
        [&](const Error& failure) {
          Report(failure);
          status = 1;
        });
    if (!went_on) return 1;
    first = last;
  }
  if (own_window && written > 0)
    WriteError(Say(Text::kWroteTotal, {std::to_string(written)}) + "\n");
  return status == 0 && outside_length ? 3 : status;
}

}  // namespace

int main(int argc, char** argv) {
  ReadUmaskOnce();
  InstallInterruptHandling();
  SetLanguage(UserLanguage());
  const int status = Run(ProgramArguments(argc, argv));
  // Started from Explorer, the window would close before it could be read.
  HoldOwnConsoleWindow(Say(Text::kPressEnter));
  return status;
}
