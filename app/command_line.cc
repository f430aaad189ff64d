#include "app/command_line.h"

#include <cstdio>

#include "app/input_name.h"

namespace {

constexpr char kSynopsis[] = "paraindent [-e encoding] [--] file ...";

constexpr char kEncodingShort[] = "-e";
constexpr char kEncodingLong[] = "--encoding";

/// Takes the encoding name that follows an option ("-e", "--encoding") in the
/// next argument. False, with `err` set, when there is none or it is unknown.
bool ReadEncoding(const std::string& option, const std::string* name, CommandLine* line,
                  std::string* err) {
  if (!name) {
    *err = "option '" + option + "' needs an encoding name (" + kEncodingNames + ")";
    return false;
  }
  Encoding encoding;
  if (!EncodingFromName(*name, &encoding)) {
    *err = "unknown encoding '" + *name + "' (known: " + kEncodingNames + ")";
    return false;
  }
  line->encoding = encoding;
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* err) {
  *line = CommandLine{};
  err->clear();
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
    } else if (argument == kEncodingShort || argument == kEncodingLong) {
      if (!ReadEncoding(argument, next, line, err)) return false;
      ++at;
    } else if (argument.rfind(std::string(kEncodingLong) + "=", 0) == 0) {
      const std::string name = argument.substr(sizeof kEncodingLong);
      if (!ReadEncoding(kEncodingLong, &name, line, err)) return false;
    } else if (argument.rfind(kEncodingShort, 0) == 0) {
      const std::string name = argument.substr(sizeof kEncodingShort - 1);
      if (!ReadEncoding(kEncodingShort, &name, line, err)) return false;
    } else {
      *err = "unknown option '" + argument + "'";
      return false;
    }
  }
  return !line->files.empty();
}

std::string UsageLine() {
  return std::string("usage: ") + kSynopsis + "  (paraindent --help tells more)\n";
}

std::string HelpText() {
  return std::string("usage: ") + kSynopsis +
         "\n"
         "\n"
         "Writes a formatted copy of each Japanese text file: empty lines removed,\n"
         "each paragraph opened with an ideographic space, CR LF line ends. The copy\n"
         "of a.txt goes to OutData/a.txt, that of an absolute name to OutData beside\n"
         "the file; a file named - goes from standard input to standard output.\n"
         "\n"
         "options:\n"
         "  -e, --encoding=NAME  the encoding of every input, instead of detecting it:\n"
         "                       " +
         kEncodingNames +
         "\n"
         "                       (shift_jis is also sjis or cp932; euc-jp is never detected)\n"
         "  -h, --help           show this help and end\n"
         "      --version        show the version and end\n"
         "  --                   every argument after this is a file name\n"
         "\n"
         "exit status: 0 when every file was written, 1 when a file could not be read\n"
         "or written (the others still are), 2 when the command line cannot be used\n"
         "(then nothing is touched).\n";
}

std::string EscapeControlBytes(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    }
  }
  return shown;
}
