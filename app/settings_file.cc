/*
 * Reads a settings file's bytes, up to MaxSettingsFileSize, and hands the text to ParseSettings.
 * ReadSettingsFile opens the file by path and passes the handle on to ReadOpenSettingsFile, which
 * closes it whatever happens. Every failure names `path` as the error's subject.
 */
#include "app/settings_file.h"

#include <cstdint>

bool ReadSettingsFile(const std::string& path, SettingsFile* file, Error* err) {
  FileHandle handle;
  FileIdentity identity;
  std::uint32_t permissions;
  if (!OpenInputFile(path, &handle, &identity, &permissions, err)) {
    err->subject = path;
    return false;
  }
  return ReadOpenSettingsFile(handle, path, file, err);
}

bool ReadOpenSettingsFile(FileHandle handle, const std::string& path, SettingsFile* file,
                          Error* err) {
  // One byte more than the most taken tells a file that is larger.
  std::string text(MaxSettingsFileSize + 1, '\0');
  std::size_t size = 0;
  bool ok = true;
  while (size < text.size()) {
    const std::int64_t got = ReadFileBytes(handle, text.data() + size, text.size() - size, err);
    if (got < 0) ok = false;
    // Zero means the end of the file, and a negative count a failed read whose reason is already
    // in `err`.
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  Error ignored;
  // A failed close goes into a separate error, so the read's error in `err` is kept.
  CloseFile(handle, &ignored);
  if (ok && size > MaxSettingsFileSize) {
    *err = Error{Fault::kSettingsTooLarge};
    ok = false;
  }
  if (!ok) {
    err->subject = path;
    return false;
  }
  text.resize(size);
  return ParseSettings(text, path, file, err);
}
