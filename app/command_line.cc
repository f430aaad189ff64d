#include "app/command_line.h"

#include "app/input_name.h"

namespace {

constexpr char EncodingShort[] = "-e";
constexpr char EncodingLong[] = "--encoding";

/// Takes the encoding name that follows an option ("-e", "--encoding") in the
/// next argument. False, with `err` set, when there is none or it is unknown.
bool ReadEncoding(const std::string& option, const std::string* name, CommandLine* line,
                  Error* err) {
  if (!name) {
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
    } else if (argument == EncodingShort || argument == EncodingLong) {
      if (!ReadEncoding(argument, next, line, err)) return false;
      ++at;
    } else if (argument.rfind(std::string(EncodingLong) + "=", 0) == 0) {
      const std::string name = argument.substr(sizeof EncodingLong);
      if (!ReadEncoding(EncodingLong, &name, line, err)) return false;
    } else if (argument.rfind(EncodingShort, 0) == 0) {
      const std::string name = argument.substr(sizeof EncodingShort - 1);
      if (!ReadEncoding(EncodingShort, &name, line, err)) return false;
    } else {
      *err = Error(Fault::kUnknownOption, {argument});
      return false;
    }
  }
  return !line->files.empty();
}
