#include "app/messages.h"

#include <cstdio>

#include "app/input_name.h"
#include "textio/encoding.h"

namespace {

constexpr char Program[] = "paraindent";

}  // namespace

std::string Describe(const Error& error) {
  // The fault's arguments, as its comment in textio/error.h lists them.
  const auto arg = [&error](std::size_t i) {
    return i < error.args.size() ? error.args[i] : std::string();
  };
  switch (error.fault) {
    case Fault::kNone:
      return "no error";
    case Fault::kSystem:
    case Fault::kBrokenPipe:
      return error.text;
    case Fault::kIsDirectory:
      return "Is a directory";
    case Fault::kNotRegularFile:
      return "not a regular file";
    case Fault::kReplacedWhileOpening:
      return "the file was replaced while it was being opened";
    case Fault::kUtf32:
      return "this is UTF-32 text; save it as UTF-8 or UTF-16 first";
    case Fault::kMarkContradicts:
      return "this file opens with a " + arg(0) + " byte-order mark; it cannot be read as " + arg(1);
    case Fault::kNotText:
      return "this is not a text file (it holds NUL bytes); nothing was written";
    case Fault::kRewindFailed:
      return "the file could not be read again from its start";
    case Fault::kNotDirectory:
      return "Not a directory";
    case Fault::kIsInputItself:
      return "this is the input file itself; it is left as it is";
    case Fault::kStandardOutputIsInput:
      return "this is the input file itself; nothing is written to it";
    case Fault::kReadOnlyOutput:
      return "the earlier output is read-only; it is left as it is";
    case Fault::kLinkLeadsNowhere:
      return "a link to something that does not exist";
    case Fault::kLinkLoops:
      return "a link that leads round in a loop";
    case Fault::kFolderChanged:
      return "the output folder was moved or replaced during the run";
    case Fault::kNoTemporaryName:
      return "cannot find a free temporary name";
    case Fault::kWriteFailed:
      return "write failed";
    case Fault::kEmptyName:
      return "the file name is empty";
    case Fault::kNameTooLong:
      return "name longer than " + std::to_string(MaxInputNameSize) + " bytes";
    case Fault::kParentPart:
      return "a name with a '..' part would lead out of OutData";
    case Fault::kDevicePath:
      return "a device path, not a file";
    case Fault::kDriveOrStream:
      return "a name with a drive or a ':' cannot be placed under OutData";
    case Fault::kDeviceName:
      return arg(0) + " is a device name, not a file";
    case Fault::kTrailingDotOrSpace:
      return "the name ends in a dot or a space, which Windows leaves out; rename the file first";
    case Fault::kNoMatch:
      return "no file matches";
    case Fault::kDeviceNameMatched:
      return arg(0) + " is a device name, not a file; it is passed over";
    case Fault::kUnknownOption:
      return "unknown option '" + arg(0) + "'";
    case Fault::kOptionNeedsEncoding:
      return "option '" + arg(0) + "' needs an encoding name (" + EncodingNames + ")";
    case Fault::kUnknownEncoding:
      return "unknown encoding '" + arg(0) + "' (known: " + EncodingNames + ")";
    case Fault::kGuessedEncoding:
      return "read as " + arg(0) + "; if it is not, name its encoding with --encoding";
    case Fault::kUtf16WithoutMark:
      return "read as " + arg(0) + ", though no byte-order mark says so; --encoding " + arg(1) +
             " reads it without this warning";
    case Fault::kIllFormedBytes:
      return "line " + arg(0) + " holds bytes that are not valid " + arg(1) +
             (arg(2) == "1" ? "" : ", the first of " + arg(2) + " such places seen") +
             "; they were copied as they are";
    case Fault::kTextCutAtEndMark:
      return "the text ends at an end-of-file mark (0x1A) at byte " + arg(0) + "; the " + arg(1) +
             " bytes after it were left out";
  }
  return error.text;
}

std::string MessageLine(const Error& error) {
  std::string line = std::string(Program) + ": ";
  if (!error.subject.empty()) line += error.subject + ": ";
  if (IsWarning(error.fault)) line += "warning: ";
  return EscapeControlBytes(line + Describe(error)) + "\n";
}

std::string EscapeControlBytes(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&shown](unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // A C1 control (U+0080 to U+009F) in UTF-8, such as the one-byte CSI
      // that drives a terminal as ESC [ does: both its bytes, escaped.
      escape(byte);
      escape(next);
      ++at;
    } else if (byte >= 0x20 && byte != 0x7F) {
      shown += static_cast<char>(byte);
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else {
      escape(byte);
    }
  }
  return shown;
}
