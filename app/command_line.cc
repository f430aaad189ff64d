#include "app/command_line.h"

#include "app/input_name.h"

namespace {

constexpr char Synopsis[] = "paraindent [-q] [-e encoding] [--] file ...";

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

std::string UsageLine() {
  return std::string("usage: ") + Synopsis + "  (paraindent --help tells more)\n";
}

std::string HelpText() {
  return std::string("usage: ") + Synopsis +
         "\n"
         "\n"
         "Writes a formatted copy of each Japanese text file: empty lines removed,\n"
         "each paragraph opened with an ideographic space, CR LF line ends. The copy\n"
         "of a.txt goes to OutData/a.txt, that of an absolute name to OutData beside\n"
         "the file; a file named - goes from standard input to standard output.\n"
         "\n"
         "The encoding is read from a byte-order mark, or else judged from the text:\n"
         "Shift_JIS, UTF-8, UTF-16 or EUC-JP. Files that hold NUL bytes and read as\n"
         "no text, UTF-32, and a named encoding that the mark contradicts are refused.\n"
         "A warning tells of a close call, ill-formed bytes, and text left out after\n"
         "an end-of-file mark (0x1A).\n"
         "\n"
         "options:\n"
         "  -e, --encoding=NAME  the encoding of every input, instead of judging it:\n"
         "                       " +
         EncodingNames +
         "\n"
         "                       (or the names browsers and iconv take: sjis, cp932,\n"
         "                       eucjp, utf8...; utf-16 follows the mark)\n"
         "  -q, --quiet          no warnings (errors are always shown)\n"
         "  -h, --help           show this help and end\n"
         "      --version        show the version and end\n"
         "  --                   every argument after this is a file name\n"
         "\n"
         "exit status: 0 when every file was written, 1 when a file could not be read\n"
         "or written (the others still are), 2 when the command line cannot be used\n"
         "(then nothing is touched).\n";
}
