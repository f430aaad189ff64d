#include "app/command_line.h"

#include "app/input_name.h"

namespace {

constexpr char EncodingShort[] = "-e";
constexpr char EncodingLong[] = "--encoding";
constexpr char SettingsFileOption[] = "--settings";

/// Takes the encoding name that follows an option ("-e", "--encoding") in the
/// next argument. False, with `err` set, when there is none (an empty one,
/// "--encoding=", is none) or it is unknown.
bool ReadEncoding(const std::string& option, const std::string* name, CommandLine* line,
                  Error* err) {
  if (!name || name->empty()) {
    *err = Error(Fault::kOptionNeedsEncoding, {option});
    return false;
  }
  NamedEncoding encoding;
  if (!EncodingFromLabel(*name, &encoding)) {
    *err = Error(Fault::kUnknownEncoding, {*name});
    return false;
  }
  line->encoding = encoding;
  return true;
}

/// Whether `argument` is the long option `name`, given as "--name=value" or
/// as "--name" with the value in the next argument, `next`; `*took_next`
/// then says which. `value` is null when there is none.
bool IsValueOption(const std::string& argument, const std::string& name, const std::string* next,
                   const std::string** value, std::string* joined, bool* took_next) {
  *took_next = false;
  if (argument == name) {
    *value = next;
    *took_next = next != nullptr;
    return true;
  }
  if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
      argument[name.size()] == '=') {
    *joined = argument.substr(name.size() + 1);
    *value = joined;
    return true;
  }
  return false;
}

/// Reads the options of the settings and of the settings file. False when
/// `argument` is none of them; else `*done` says whether it was read, and
/// `err` why not.
bool ReadSettingOption(const std::string& argument, const std::string* next, CommandLine* line,
                       bool* took_next, bool* done, Error* err) {
  const std::string* value;
  std::string joined;
  if (IsValueOption(argument, SettingsFileOption, next, &value, &joined, took_next)) {
    // An empty name names no file: as if none were given.
    *done = value != nullptr && !value->empty();
    if (!*done) {
      *err = Error(Fault::kOptionNeedsValue, {SettingsFileOption});
    } else {
      line->settings_file = *value;
      line->no_settings = false;
    }
    return true;
  }
  for (Setting setting : AllSettings) {
    const std::string option = std::string("--") + SettingName(setting);
    if (!IsValueOption(argument, option, next, &value, &joined, took_next)) continue;
    *done = false;
    Settings checked;
    if (!value) {
      *err = Error(Fault::kOptionNeedsValue, {option});
    } else if (SetSetting(setting, *value, &checked, err)) {
      line->settings.emplace_back(setting, *value);
      *done = true;
    }
    return true;
  }
  return false;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line, Error* err) {
  *line = CommandLine{};
  *err = Error{};
  bool options_end = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    const std::string* next = at + 1 < arguments.size() ? &arguments[at + 1] : nullptr;
    // A lone "-" is standard input, and "" a (refused) name: neither is an option.
    if (options_end || argument.size() < 2 || argument[0] != '-') {
      if (!options_end && IsHelpName(argument)) {
        line->action = CommandLine::Action::kHelp;
        return true;
      }
      line->files.push_back(argument);
    } else if (argument == "--") {
      options_end = true;
    } else if (argument == "-h" || argument == "--help") {
      line->action = CommandLine::Action::kHelp;
      return true;
    } else if (argument == "--version") {
      line->action = CommandLine::Action::kVersion;
      return true;
    } else if (argument == "-q" || argument == "--quiet") {
      line->quiet = true;
    } else if (argument == "--count") {
      line->count = true;
    } else if (argument == "--show-settings") {
      line->action = CommandLine::Action::kShowSettings;
    } else if (argument == "--no-settings") {
      line->no_settings = true;
      line->settings_file.reset();
    } else if (argument == EncodingShort || argument == EncodingLong) {
      if (!ReadEncoding(argument, next, line, err)) return false;
      ++at;
    } else if (argument.rfind(std::string(EncodingLong) + "=", 0) == 0) {
      const std::string name = argument.substr(sizeof EncodingLong);
      if (!ReadEncoding(EncodingLong, &name, line, err)) return false;
    } else if (argument.rfind(EncodingShort, 0) == 0) {
      const std::string name = argument.substr(sizeof EncodingShort - 1);
      if (!ReadEncoding(EncodingShort, &name, line, err)) return false;
    } else if (bool took_next, done; ReadSettingOption(argument, next, line, &took_next, &done, err)) {
      if (!done) return false;
      if (took_next) ++at;
    } else {
      *err = Error(Fault::kUnknownOption, {argument});
      return false;
    }
  }
  return !line->files.empty() || line->action == CommandLine::Action::kShowSettings;
}
