#include "app/command_line.h"

#include <string_view>

#include "app/input_name.h"
#include "app/options.h"

namespace {

/// The option `argument` names, as it was given ("-e", "--encoding"), with
/// the value joined to it ("--encoding=utf-8", "-eutf-8") if any. Null for
/// an argument that names no option, or a value joined to one that takes
/// none ("--quiet=yes", "-qq").
const Option* LookUp(const std::string& argument, std::string* name,
                     std::optional<std::string>* joined) {
  const Option* option;
  if (argument.rfind("--", 0) == 0) {
    const std::size_t equals = argument.find('=');
    *name = argument.substr(0, equals);
    if (equals != std::string::npos) *joined = argument.substr(equals + 1);
    option = FindLongOption(std::string_view(*name).substr(2));
  } else {
    *name = argument.substr(0, 2);
    if (argument.size() > 2) *joined = argument.substr(2);
    option = FindShortOption(argument[1]);
  }
  if (option && *joined && !TakesValue(*option)) return nullptr;
  return option;
}

/// Acts on an option that takes a value, given as `value` (null when there
/// is none) under the name `name`. False, with `err` set, when it cannot be
/// used.
bool ReadValue(const Option& option, const std::string& name, const std::string* value,
               CommandLine* line, Error* err) {
  switch (option.kind) {
    case OptionKind::kEncoding: {
      // An empty name, "--encoding=", is none.
      if (!value || value->empty()) {
        *err = Error(Fault::kOptionNeedsEncoding, {name});
        return false;
      }
      NamedEncoding encoding;
      if (!EncodingFromLabel(*value, &encoding)) {
        *err = Error(Fault::kUnknownEncoding, {*value});
        return false;
      }
      line->encoding = encoding;
      return true;
    }
    case OptionKind::kJobs: {
      // Digits alone, 1 or more; a count past any machine's processors is
      // taken as it is and bounded by the files of a batch.
      const bool digits = value && !value->empty() && value->size() <= 6 &&
                          value->find_first_not_of("0123456789") == std::string::npos;
      const unsigned long jobs = digits ? std::stoul(*value) : 0;
      if (jobs == 0) {
        *err = Error(Fault::kBadJobCount, {name, value ? *value : std::string()});
        return false;
      }
      line->jobs = static_cast<unsigned>(jobs);
      return true;
    }
    case OptionKind::kSettingsFile:
      // An empty name names no file: as if none were given.
      if (!value || value->empty()) {
        *err = Error(Fault::kOptionNeedsValue, {name});
        return false;
      }
      line->settings_file = *value;
      line->no_settings = false;
      return true;
    case OptionKind::kSetting: {
      if (!value) {
        *err = Error(Fault::kOptionNeedsValue, {name});
        return false;
      }
      Settings checked;
      if (!SetSetting(option.setting, *value, &checked, err)) return false;
      line->settings.emplace_back(option.setting, *value);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line, Error* err) {
  *line = CommandLine{};
  *err = Error{};
  bool options_end = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // A lone "-" is standard input, and "" a (refused) name: neither is an option.
    if (options_end || argument.size() < 2 || argument[0] != '-') {
      if (!options_end && IsHelpName(argument)) {
        line->action = CommandLine::Action::kHelp;
        return true;
      }
      line->files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    std::string name;
    std::optional<std::string> joined;
    const Option* option = LookUp(argument, &name, &joined);
    if (!option) {
      *err = Error(Fault::kUnknownOption, {argument});
      return false;
    }
    if (TakesValue(*option)) {
      // The value joined to the option, or else the next argument.
      const bool from_next = !joined && at + 1 < arguments.size();
      const std::string* value = joined ? &*joined : from_next ? &arguments[at + 1] : nullptr;
      if (!ReadValue(*option, name, value, line, err)) return false;
      if (from_next) ++at;
      continue;
    }
    switch (option->kind) {
      case OptionKind::kHelp:
        line->action = CommandLine::Action::kHelp;
        return true;
      case OptionKind::kVersion:
        line->action = CommandLine::Action::kVersion;
        return true;
      case OptionKind::kQuiet:
        line->quiet = true;
        break;
      case OptionKind::kCount:
        line->count = true;
        break;
      case OptionKind::kShowSettings:
        line->action = CommandLine::Action::kShowSettings;
        break;
      case OptionKind::kNoSettings:
        line->no_settings = true;
        line->settings_file.reset();
        break;
      default:
        break;
    }
  }
  return !line->files.empty() || line->action == CommandLine::Action::kShowSettings;
}
