#ifndef PARAINDENT_FORMAT_SETTINGS_FILE_H_
#define PARAINDENT_FORMAT_SETTINGS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/error.h"

// Settings files as text: what a file's text says, and which file applies to
// an input. Reading the file, and judging whether it may be obeyed, is the
// caller's: the program's over its files, the page's over a chosen folder.

/// The name of a settings file, wherever it is looked for.
inline constexpr char SettingsFileName[] = "paraindent.toml";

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
  std::string path;                   // as messages name it
  std::vector<FileSetting> settings;  // in the order of their lines
};

/// Reads the text of the settings file `path`: UTF-8, with or without the
/// byte-order mark Notepad writes. False for a file that cannot be read as
/// settings, an unknown setting or a bad value, with `err` in the program's
/// own words, its subject "path:line:column" of the first fault.
bool ParseSettings(std::string_view text, const std::string& path, SettingsFile* file, Error* err);

/// What one place on the way to an input's settings file holds.
enum class SettingsPlace {
  kAbsent,      // no settings file there
  kUsable,      // a settings file that may be obeyed
  kPassedOver,  // a settings file, or what stands at its name, that may not be
};

/// The settings file that applies to an input, of those its places hold: the
/// index of the nearest usable one, or none. The places are, nearest first,
/// the input's folder, each folder above it up to the root, then the places
/// of the user's own settings file. Files are not merged: one applies, and a
/// file passed over on the way to it leaves the search going on. Whether a
/// file is usable (whose it is, what links lead to it) is the caller's
/// verdict, given as data.
///
/// `place(i)` tells what place i holds. It is asked in order, each place
/// once, and never past the one that applies: a caller may look at a place
/// only when the rule needs it.
std::optional<std::size_t> SettingsFileThatApplies(
    std::size_t places, const std::function<SettingsPlace(std::size_t)>& place);

/// The places of the settings files that may apply to the file `name` of a
/// chosen folder, named as that folder's files are, relative to it with '/'
/// between their parts ("novel/part1/a.txt"): the one beside it, then one in
/// each folder above it up to the chosen folder's own, nearest first.
std::vector<std::string> SettingsPlacesInFolder(std::string_view name);

/// The same over places already looked at, with the ones passed over on the
/// way to it (nearest first) in `passed_over`, to tell of them.
std::optional<std::size_t> SettingsFileThatApplies(std::span<const SettingsPlace> places,
                                                   std::vector<std::size_t>* passed_over);

#endif  // PARAINDENT_FORMAT_SETTINGS_FILE_H_
