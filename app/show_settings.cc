#include "app/show_settings.h"

#include <cstdio>

#include "app/command_line.h"
#include "messages/messages.h"
#include "textio/encoding.h"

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
      return Say(Text::kSettingDefault);
    case SettingOrigin::Kind::kCommandLine:
      return Say(Text::kSettingFromCommandLine);
    case SettingOrigin::Kind::kFile:
      return EscapeControlBytes(origin.place);
  }
  return {};
}

/// A line of the report: the setting, then where it came from, in a column
/// of its own (counted in characters: a value may hold Japanese).
std::string ReportLine(const std::string& setting, const SettingOrigin& origin) {
  constexpr std::size_t Column = 32;
  std::size_t characters = 0;
  for (char c : setting) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  std::string line = setting + "  ";
  if (characters + 2 < Column) line.append(Column - characters - 2, ' ');
  return line + "# " + OriginText(origin) + "\n";
}

}  // namespace

std::string SettingsReport(const std::string& input, const InputSettings& settings) {
  // Names as messages show them, so that a name can neither break a line of
  // the report nor drive the terminal.
  const std::string file =
      settings.file.empty() ? Say(Text::kNoSettingsFile) : EscapeControlBytes(settings.file);
  std::string report =
      (input == StandardStreamName ? Say(Text::kSettingsForStandardInput, {file})
                                   : Say(Text::kSettingsFor, {EscapeControlBytes(input), file})) +
      "\n";
  for (Setting setting : AllSettings) {
    const std::string value = SettingText(settings.options.settings, setting);
    report += ReportLine(std::string(SettingName(setting)) + " = " +
                             (setting == Setting::kSceneBreak ? value : Quoted(value)),
                         settings.origins[static_cast<int>(setting)]);
  }
  if (const std::optional<NamedEncoding>& named = settings.options.encoding) {
    const std::string name = named->order_from_mark ? "utf-16" : TableOf(named->encoding).name;
    report += ReportLine(std::string(EncodingSettingName) + " = " + Quoted(name),
                         settings.encoding_origin);
  } else {
    report += Say(Text::kEncodingDetected) + "\n";
  }
  return report;
}
