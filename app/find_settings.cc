#include "app/find_settings.h"

#include "app/input_name.h"
#include "messages/messages.h"
#include "platform/file_system.h"
#include "platform/names.h"

namespace {

/// The parts of `name` after `root` bytes, with "." and empty parts left out
/// and each ".." taking away the part before it, as Windows reads a name.
std::vector<std::string> CleanParts(const std::string& name, std::size_t root) {
  std::vector<std::string> parts;
  for (std::string_view part : NameParts(std::string_view(name).substr(root))) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return parts;
}

/// The settings file in the absolute folder `folder` and in each above it.
void AddFoldersUp(const std::string& folder, bool include_itself, std::vector<std::string>* out) {
  const std::size_t root_size = RootSize(folder);
  const std::string root = folder.substr(0, root_size);
  std::vector<std::string> parts = CleanParts(folder, root_size);
  if (!include_itself && !parts.empty()) parts.pop_back();
  for (std::size_t count = parts.size() + 1; count-- > 0;) {
    std::string path = root;
    for (std::size_t i = 0; i < count; ++i) path = JoinName(path, parts[i]);
    out->push_back(JoinName(path, SettingsFileName));
  }
}

}  // namespace

std::vector<std::string> SettingsCandidates(const std::string& folder,
                                            const std::optional<std::string>& current) {
  std::vector<std::string> candidates;
  if (IsAbsoluteName(folder)) {
    AddFoldersUp(folder, true, &candidates);
    return candidates;
  }
  bool leads_up = false;
  for (std::string_view part : NameParts(folder)) leads_up |= part == "..";
  if (leads_up) {
    // Not below the current folder: named from the root instead.
    if (current) AddFoldersUp(JoinName(*current, folder), true, &candidates);
    return candidates;
  }
  // The folders of the name as the user wrote it, then the current folder.
  const std::vector<std::string_view> parts = NameParts(folder);
  for (std::size_t count = parts.size(); count > 0; --count) {
    const std::string_view last = parts[count - 1];
    if (last.empty() || last == ".") continue;
    const std::size_t end = static_cast<std::size_t>(last.data() + last.size() - folder.data());
    candidates.push_back(JoinName(folder.substr(0, end), SettingsFileName));
  }
  candidates.push_back(SettingsFileName);
  if (current) AddFoldersUp(*current, false, &candidates);
  return candidates;
}

const SettingsFinder::Found& SettingsFinder::Look(const std::string& path,
                                                  std::vector<Error>* warnings) {
  const auto known = found_.find(path);
  if (known != found_.end()) return known->second;
  Found& found = found_[path];
  FileHandle handle;
  FileIdentity identity;
  std::uint32_t permissions;
  Error err;
  std::string owner;
  bool trusted = false;
  Error warning;
  if (OpenInputFile(path, &handle, &identity, &permissions, &err)) {
    const std::string folder = FolderOf(path);
    if (!TrustedOwner(handle, &owner)) {
      warning = Error(Fault::kSettingsOwnedByOther, {owner});
    } else if (const Placement placement =
                   WhoCouldHavePlaced(handle, folder.empty() ? "." : folder);
               placement != Placement::kOwn) {
      warning = Error(Fault::kSettingsOpenToOthers,
                      {placement == Placement::kWritableByAll ? SettingsCauseAll
                       : placement == Placement::kSecondName  ? LinkCauseName
                                                              : LinkCauseFolder});
    } else {
      found.kind = SettingsPlace::kUsable;
      found.read = ReadOpenSettingsFile(handle, path, &found.file, &found.error);
      return found;
    }
    Error ignored;
    CloseFile(handle, &ignored);
  } else if (err.fault == Fault::kNoSuchFile || err.fault == Fault::kNotDirectory ||
             ((err.fault == Fault::kUntrustedLink || err.fault == Fault::kLinkPlacedByOthers) &&
              !err.args.empty() && err.args[0] != path)) {
    // Nothing there; or a folder on the way is a link that is not followed:
    // an input below it is refused for that already.
    return found;
  } else if (err.fault == Fault::kPermissionDenied) {
    // Another user's file that cannot even be opened is theirs to keep; a
    // folder that cannot be looked into holds nothing for this run.
    if (!OwnerOf(path, &owner, &trusted)) return found;
    if (trusted) {
      found.kind = SettingsPlace::kUsable;
      err.subject = path;
      found.error = err;
      return found;
    }
    warning = Error(Fault::kSettingsOwnedByOther, {owner});
  } else if (err.fault == Fault::kUntrustedLink && err.args.size() > 1) {
    warning = Error(Fault::kSettingsUntrustedLink, {err.args[1]});
  } else if (err.fault == Fault::kIsDirectory || err.fault == Fault::kNotRegularFile ||
             err.fault == Fault::kLinkLeadsNowhere || err.fault == Fault::kLinkLoops ||
             err.fault == Fault::kLinkPlacedByOthers || err.fault == Fault::kReplacedWhileOpening) {
    // What stands there is no settings file: a folder, a FIFO, a device, or
    // a link that may not be followed or leads nowhere. Refusing every run
    // below it would let anyone who can write to a folder above stop them.
    err.subject = path;
    warning = Error(Fault::kSettingsNotUsed, {Describe(err)});
  } else {
    // A file that is there but cannot be read: the run ends, as it would
    // had the file been read and refused.
    found.kind = SettingsPlace::kUsable;
    err.subject = path;
    found.error = err;
    return found;
  }
  found.kind = SettingsPlace::kPassedOver;
  warning.subject = path;
  warnings->push_back(warning);
  return found;
}

std::optional<std::string> SettingsFinder::FileFor(const std::string& folder,
                                                   std::vector<Error>* warnings) {
  if (!current_folder_known_) {
    std::string current;
    if (CurrentFolder(&current)) current_folder_ = current;
    current_folder_known_ = true;
  }
  std::vector<std::string> places = SettingsCandidates(folder, current_folder_);
  for (std::string& own : UserSettingsPaths(SettingsFileName)) places.push_back(std::move(own));
  // Each place is looked at only when the rule comes to it.
  const std::optional<std::size_t> applies = SettingsFileThatApplies(
      places.size(), [&](std::size_t i) { return Look(places[i], warnings).kind; });
  if (!applies) return std::nullopt;
  return places[*applies];
}

bool SettingsFinder::Find(const std::string& name, bool is_folder, InputSettings* settings,
                          Error* err) {
  *settings = InputSettings{};
  std::optional<std::string> file;
  if (line_.settings_file) {
    file = line_.settings_file;
  } else if (!line_.no_settings) {
    std::string folder;
    if (is_folder) {
      folder = name;
    } else if (name != StandardStreamName) {
      folder = FolderOf(name);
    }
    file = FileFor(folder, &settings->warnings);
  }

  if (file) {
    auto read = read_.find(*file);
    if (read == read_.end()) {
      SettingsFile parsed;
      if (line_.settings_file) {
        // Named by the user: read as it is, whoever owns it.
        if (!ReadSettingsFile(*file, &parsed, err)) return false;
      } else {
        const Found& found = found_[*file];
        if (!found.read) {
          *err = found.error;
          return false;
        }
        parsed = found.file;
      }
      read = read_.emplace(*file, std::move(parsed)).first;
    }
    settings->file = *file;
    for (const FileSetting& given : read->second.settings) {
      const SettingOrigin origin{SettingOrigin::Kind::kFile,
                                 *file + ":" + std::to_string(given.line)};
      Setting setting;
      NamedEncoding encoding;
      if (SettingFromName(given.name, &setting) &&
          SetSetting(setting, given.value, &settings->options.settings, err)) {
        settings->origins[static_cast<int>(setting)] = origin;
      } else if (given.name == EncodingSettingName && EncodingFromLabel(given.value, &encoding)) {
        settings->options.encoding = encoding;
        settings->options.encoding_named_by = origin.place;
        settings->encoding_origin = origin;
      }
    }
  }

  const SettingOrigin command_line{SettingOrigin::Kind::kCommandLine, {}};
  if (line_.encoding) {
    settings->options.encoding = line_.encoding;
    settings->options.encoding_named_by.clear();
    settings->encoding_origin = command_line;
  }
  for (const auto& [setting, value] : line_.settings) {
    if (!SetSetting(setting, value, &settings->options.settings, err)) return false;
    settings->origins[static_cast<int>(setting)] = command_line;
  }
  return true;
}
