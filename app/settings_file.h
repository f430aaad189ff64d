#ifndef PARAINDENT_APP_SETTINGS_FILE_H_
#define PARAINDENT_APP_SETTINGS_FILE_H_

#include <string>

#include "format/settings_file.h"
#include "platform/file_system.h"
#include "textio/error.h"

// Settings files read from disk; what their text says is read by
// ParseSettings, which knows nothing of files.

/// Reads the file at `path` and parses it. False, with `err` about `path`,
/// when it cannot be read, is larger than MaxSettingsFileSize, or ParseSettings
/// refuses it.
bool ReadSettingsFile(const std::string& path, SettingsFile* file, Error* err);

/// The same for a file already open, whose name is `path`; it is closed.
bool ReadOpenSettingsFile(FileHandle handle, const std::string& path, SettingsFile* file,
                          Error* err);

#endif  // PARAINDENT_APP_SETTINGS_FILE_H_
