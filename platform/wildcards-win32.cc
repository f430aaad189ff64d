#include "platform/wildcards.h"

#include <algorithm>

#include <windows.h>

#include "platform/file_system.h"
#include "platform/names.h"
#include "platform/wide-win32.h"

namespace {

/// How many bytes of `name` name its folder: up to the last separator, or
/// the drive of "C:*.txt".
std::size_t FolderPartSize(const std::string& name) {
  if (NameParts(name).size() > 1) return DirectoryPartSize(name) + 1;
  return name.size() >= 2 && name[1] == ':' ? 2 : 0;
}

/// A pattern's folder part as a message names it: as written, less the
/// separator that ends it, which stays where it is all there is of a root
/// (C:\ is not C:, the drive's current folder).
std::string FolderShown(std::string folder) {
  if (folder.size() > 1 && IsNameSeparator(folder.back()) && folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return folder;
}

}  // namespace

bool ExpandWildcards(const std::string& name, std::vector<std::string>* names, Error* err) {
  const std::size_t folder_size = FolderPartSize(name);
  if (name.find_first_of("*?", folder_size) == std::string::npos) {
    names->push_back(name);
    return true;
  }
  // The system's own matching, the one cmd.exe's "dir" and "for" use.
  // FindExInfoBasic: the 8.3 names are not needed.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(SystemPath(name).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_PATH_NOT_FOUND) {
      // The folder itself is missing: "no file matches" would send the user
      // looking for files that could not be there.
      *err = Error(Fault::kPatternFolderMissing, {FolderShown(name.substr(0, folder_size))});
      err->subject = name;
      return false;
    }
    if (code != ERROR_FILE_NOT_FOUND) {
      *err = SystemError(static_cast<int>(code));
      err->subject = name;
      return false;
    }
  }
  std::vector<std::wstring> matches;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) matches.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  if (matches.empty()) {
    *err = Error{Fault::kNoMatch};
    err->subject = name;
    return false;
  }
  std::sort(matches.begin(), matches.end(), NameComesBefore);
  const std::string folder = name.substr(0, folder_size);
  for (const std::wstring& match : matches) names->push_back(folder + Narrow(match.c_str()));
  return true;
}
