/*
 * Turns the program's errors and settings into the text it prints. Describe maps each Fault to a
 * reason. MessageLine adds the program name and subject, then passes the whole line through
 * EscapeControlBytes so that it stays one line. SettingsReport writes each setting as a TOML-style
 * line, quoted by Quoted and aligned by ReportLine, with its origin in a comment column.
 */
#include "app/messages.h"

#include <cstdio>

#include "app/input_name.h"
#include "format/settings.h"
#include "textio/encoding.h"

namespace {

constexpr char Program[] = "paraindent";

}  // namespace

// Most faults get fixed wording; those that carry their own words (system errors, broken pipes) or
// a value to name put error.text into the reason.
std::string Describe(const Error& error) {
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
      return error.text + " is a device name, not a file";
    case Fault::kNoMatch:
      return "no file matches";
    case Fault::kUnknownOption:
      return "unknown option '" + error.text + "'";
    case Fault::kOptionNeedsEncoding:
      return "option '" + error.text + "' needs an encoding name (" + EncodingNames + ")";
    case Fault::kUnknownEncoding:
      return "unknown encoding '" + error.text + "' (known: " + EncodingNames + ")";
    // The text is the option as typed: when it starts with "--" and the rest names a setting, that
    // setting's known values are listed; any other option that needs a value is taken to want a
    // settings file's name.
    case Fault::kOptionNeedsValue: {
      Setting setting;
      if (error.text.rfind("--", 0) == 0 && SettingFromName(error.text.substr(2), &setting))
        return "option '" + error.text + "' needs a value (known: " + SettingValues(setting) + ")";
      return "option '" + error.text + "' needs the name of a settings file";
    }
    case Fault::kUnknownSetting:
      return "unknown setting '" + error.text + "' (known: " + SettingNames + ")";
    case Fault::kBadOpeners:
      return "openers must be document or wide, either followed by more characters, or up to " +
             std::to_string(MaxOpeners) + " characters of UTF-8 text, not '" + error.text + "'";
    case Fault::kBadBlankLines:
      return "unknown blank-lines value '" + error.text + "' (known: " +
             SettingValues(Setting::kBlankLines) + ")";
    case Fault::kBadSceneBreak:
      return "scene-break must be a whole number from 1 up, not '" + error.text + "'";
    case Fault::kBadLeadingSpaces:
      return "unknown leading-spaces value '" + error.text + "' (known: " +
             SettingValues(Setting::kLeadingSpaces) + ")";
    case Fault::kBadLineEnds:
      return "unknown line-ends value '" + error.text + "' (known: " +
             SettingValues(Setting::kLineEnds) + ")";
    case Fault::kSettingsSyntax:
      return "cannot be read as settings: write each setting once, as name = \"value\"";
    case Fault::kSettingsNotUtf8:
      return "not UTF-8 text; save the settings file as UTF-8";
    case Fault::kSettingsTooLarge:
      return "too large for a settings file";
    case Fault::kNoTextFiles:
      return "no .txt file in this folder";
  }
  // Reached only for a fault value the switch does not list, which then shows its own text.
  return error.text;
}

namespace {

/// `text` as a TOML string.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string OriginText(const SettingOrigin& origin) {
  switch (origin.kind) {
    case SettingOrigin::Kind::kDefault:
      return "default";
    case SettingOrigin::Kind::kCommandLine:
      return "the command line";
    case SettingOrigin::Kind::kFile:
      return origin.place;
  }
  // Only for a kind the switch does not list.
  return {};
}

/// A line of the report: the setting, then where it came from, in a column
/// of its own (counted in characters: a value may hold Japanese).
std::string ReportLine(const std::string& setting, const SettingOrigin& origin) {
  constexpr std::size_t Column = 32;
  std::size_t characters = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so あ, three bytes long,
  // counts as one character.
  for (char c : setting) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  std::string line = setting + "  ";
  // Pads so that "#" begins after column 32: a setting of 10 characters gets its two spaces plus
  // 20 more, and one of 30 or more gets only the two.
  if (characters + 2 < Column) line.append(Column - characters - 2, ' ');
  return line + "# " + OriginText(origin) + "\n";
}

}  // namespace

std::string SettingsReport(const std::string& input, const InputSettings& settings) {
  std::string report = "# settings for " +
                       (input == StandardStreamName ? std::string("standard input") : input) +
                       ": " + (settings.file.empty() ? "no settings file" : settings.file) + "\n";
  // One line for each setting, in AllSettings order; scene-break's value goes in bare and every
  // other value is quoted, and the origin is found by using the setting's enum value as an index.
  for (Setting setting : AllSettings) {
    const std::string value = SettingText(settings.options.settings, setting);
    report += ReportLine(std::string(SettingName(setting)) + " = " +
                             (setting == Setting::kSceneBreak ? value : Quoted(value)),
                         settings.origins[static_cast<int>(setting)]);
  }
  // A fixed encoding gets a setting line of its own; without one, the report says each file's
  // encoding is detected.
  if (settings.options.encoding) {
    report += ReportLine(std::string(EncodingSettingName) + " = " +
                             Quoted(TableOf(*settings.options.encoding).name),
                         settings.encoding_origin);
  } else {
    report += "# encoding: detected from each file\n";
  }
  return report;
}

std::string MessageLine(const Error& error) {
  std::string line = std::string(Program) + ": ";
  if (!error.subject.empty()) line += error.subject + ": ";
  // The escaping covers the subject and the reason together, so a newline in a file name shows as
  // \n and only the final newline ends the line.
  return EscapeControlBytes(line + Describe(error)) + "\n";
}

std::string EscapeControlBytes(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Printable ASCII and every byte from 0x80 up stay as they are; the rest are control bytes.
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else {
      // Other control bytes become \x with two lowercase hex digits, so ESC 0x1B becomes \x1b;
      // those four characters plus the terminator fill the five-byte buffer.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    }
  }
  return shown;
}
