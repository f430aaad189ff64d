#ifndef PARAINDENT_APP_SETTINGS_FILE_H_
#define PARAINDENT_APP_SETTINGS_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "textio/error.h"

/// The name of a settings file, wherever it is looked for.
inline constexpr char SettingsFileName[] = "paraindent.toml";

/// The setting a settings file names besides the formatting ones: the
/// encoding of every input it applies to, as -e takes it.
inline constexpr char EncodingSettingName[] = "encoding";

/// The largest settings file read: far more than any set of settings takes.
constexpr std::size_t MaxSettingsFileSize = 64 * 1024;

/// One setting as a settings file gives it, checked.
struct FileSetting {
  std::string name;   // a setting's name, or EncodingSettingName
  std::string value;  // as the command line would give it
  std::uint32_t line = 0;
};

/// A settings file, read and checked: a TOML file of settings, each named
/// once as `name = "value"` (scene-break also as a number).
struct SettingsFile {
  std::string path;  // as messages name it
  std::vector<FileSetting> settings;  // in the order of their lines
};

/// Reads the text of the settings file `path`: UTF-8, with or without the
/// byte-order mark Notepad writes. False for a file that cannot be read as
/// settings, an unknown setting or a bad value, with `err` in the program's
/// own words, its subject "path:line:column" of the first fault.
bool ParseSettings(std::string_view text, const std::string& path, SettingsFile* file,
                   Error* err);

/// Reads the file at `path` and parses it. False, with `err` about `path`,
/// when it cannot be read, is larger than MaxSettingsFileSize, or ParseSettings
/// refuses it.
bool ReadSettingsFile(const std::string& path, SettingsFile* file, Error* err);

/// The same for a file already open, whose name is `path`; it is closed.
bool ReadOpenSettingsFile(FileHandle handle, const std::string& path, SettingsFile* file,
                          Error* err);

#endif  // PARAINDENT_APP_SETTINGS_FILE_H_
