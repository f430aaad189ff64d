#ifndef PARAINDENT_APP_FIND_SETTINGS_H_
#define PARAINDENT_APP_FIND_SETTINGS_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/format_file.h"
#include "app/settings_file.h"
#include "format/settings.h"
#include "textio/error.h"

/// Where the value of a setting came from, for --show-settings.
struct SettingOrigin {
  enum class Kind { kDefault, kCommandLine, kFile };
  Kind kind = Kind::kDefault;
  /// For kFile: the settings file and the line, "path:line".
  std::string place;
};

/// The settings one input is formatted with, and where each came from.
struct InputSettings {
  FormatOptions options;
  /// The settings file that applies; empty when none does.
  std::string file;
  SettingOrigin origins[std::size(AllSettings)];
  SettingOrigin encoding_origin;
  /// Settings files passed over on the way, each told once in a run.
  std::vector<Error> warnings;
};

/// Finds the settings file of each input and joins it with the command
/// line. Exactly one file applies to an input: the one --settings names;
/// else the first usable paraindent.toml in the input's folder or a folder
/// above it, up to the root; else the user's own (UserSettingsPaths). Files
/// are not merged, and each setting given on the command line wins over the
/// file's. A file found on the way that another user owns is not obeyed
/// (anyone who can write to a shared folder above could steer the run), nor
/// one that is no regular file, or a link that may not be followed or leads
/// nowhere: each is passed over with a warning, and the search goes on.
/// Each folder is looked at once and each file read once, however many
/// inputs share them.
class SettingsFinder {
 public:
  explicit SettingsFinder(const CommandLine& line) : line_(line) {}

  /// The settings of the input `name`: a file, a folder (whose own
  /// paraindent.toml counts for its files) when `is_folder`, or standard
  /// input (StandardStreamName), which looks from the current folder. False,
  /// with `err`, when the settings file that applies cannot be read or is
  /// refused.
  bool Find(const std::string& name, bool is_folder, InputSettings* settings, Error* err);

 private:
  /// The settings file that applies to an input in `folder` (the input's
  /// name's folder part, as given, "" for the current folder), if any.
  std::optional<std::string> FileFor(const std::string& folder, std::vector<Error>* warnings);

  /// What the search finds at a candidate's name.
  struct Found {
    SettingsPlace kind = SettingsPlace::kAbsent;
    /// For kUsable: the file read, or why it could not be (which ends the run).
    bool read = false;
    SettingsFile file;
    Error error;
  };
  /// Looks at the candidate `path` once in a run; a file passed over adds
  /// its warning to `warnings` the first time.
  const Found& Look(const std::string& path, std::vector<Error>* warnings);

  const CommandLine& line_;
  std::map<std::string, Found> found_;
  std::map<std::string, SettingsFile> read_;
  std::optional<std::string> current_folder_;
  bool current_folder_known_ = false;
};

/// The settings files that may apply to an input in `folder`, the nearest
/// first: the one in the folder itself and in each folder above it, up to
/// the root (the user's own come after them). A
/// relative folder's are named relative to the current folder `current`
/// ("texts/paraindent.toml", "paraindent.toml") and the ones above the
/// current folder by their absolute names. When `current` is unknown, the
/// search stops at the current folder.
std::vector<std::string> SettingsCandidates(const std::string& folder,
                                            const std::optional<std::string>& current);

#endif  // PARAINDENT_APP_FIND_SETTINGS_H_
