#include "platform/file_system.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <windows.h>

#include "platform/wide-win32.h"

// Names are UTF-8 inside the program and go to the wide calls as UTF-16, so
// that every name Windows can hold is reached, whatever the ANSI code page.

namespace {

Error LastError() { return SystemError(static_cast<int>(GetLastError())); }

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

bool IdentityOf(HANDLE handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity->device = info.dwVolumeSerialNumber;
  identity->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

/// The one place where a name in a folder becomes a path.
std::wstring InFolder(const Folder& folder, const std::string& name) {
  return SystemPath(folder.path + "\\" + name);
}

/// Where a file stands on its volume: the volume and the path from its root,
/// as the system sees it now, whatever name led to it.
bool Location(HANDLE handle, DWORD* volume, std::wstring* path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  *volume = info.dwVolumeSerialNumber;
  alignas(FILE_NAME_INFO) char buffer[sizeof(FILE_NAME_INFO) + 2 * 32768];
  auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer);
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, name, sizeof buffer)) return false;
  path->assign(name->FileName, name->FileNameLength / sizeof(WCHAR));
  return true;
}

/// Win32 opens and creates files only by path, never relative to an open
/// folder; so whatever was opened by a path in `folder` is checked to stand
/// right in the folder held open. A link swapped along the path meanwhile
/// shows as a file somewhere else.
bool IsInFolder(const Folder& folder, HANDLE file) {
  DWORD folder_volume, file_volume;
  std::wstring folder_path, file_path;
  if (!Location(reinterpret_cast<HANDLE>(folder.handle), &folder_volume, &folder_path) ||
      !Location(file, &file_volume, &file_path))
    return false;
  std::size_t separator = file_path.find_last_of(L'\\');
  if (separator == std::wstring::npos || folder_volume != file_volume) return false;
  // The root folder is "\", every other one has no separator at its end.
  std::size_t parent_size = separator == 0 ? 1 : separator;
  return CompareStringOrdinal(file_path.data(), static_cast<int>(parent_size), folder_path.data(),
                              static_cast<int>(folder_path.size()), TRUE) == CSTR_EQUAL;
}


/// Marks the open file to be removed when its last handle closes: by the
/// handle, so it is this file that goes, wherever it is now.
void RemoveWhenClosed(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows reports a file that a virus scanner or an indexer holds open for a
// moment as in use; such a move is tried again for about a second.
bool IsPassingLock(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::uint32_t* permissions, Error* err) {
  *permissions = 0;
  if (IsDirectory(path)) {
    *err = Error{Fault::kIsDirectory};
    return false;
  }
  HANDLE handle = CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = LastError();
    return false;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *err = Error{Fault::kNotRegularFile};
    CloseHandle(handle);
    return false;
  }
  if (!IdentityOf(handle, identity)) {
    *err = LastError();
    CloseHandle(handle);
    return false;
  }
  *file = FromHandle(handle);
  return true;
}

bool EntryIdentity(const std::string& path, FileIdentity* identity) {
  // The entry itself: a link there is a file of its own, not the one it names.
  HANDLE handle = CreateFileW(SystemPath(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool found = IdentityOf(handle, identity);
  CloseHandle(handle);
  return found;
}

std::int64_t ReadFileBytes(FileHandle file, void* bytes, std::size_t size, Error* err) {
  DWORD got = 0;
  DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(AsHandle(file), bytes, wanted, &got, nullptr)) {
    DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    *err = SystemError(static_cast<int>(code));
    return -1;
  }
  return got;
}

bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, Error* err) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteFile(AsHandle(file), at, chunk, &done, nullptr)) {
      *err = LastError();
      return false;
    }
    at += done;
    size -= done;
  }
  return true;
}

bool FilePosition(FileHandle file, std::uint64_t* position) {
  if (GetFileType(AsHandle(file)) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER zero{}, at;
  if (!SetFilePointerEx(AsHandle(file), zero, &at, FILE_CURRENT)) return false;
  *position = static_cast<std::uint64_t>(at.QuadPart);
  return true;
}

bool SeekFile(FileHandle file, std::uint64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(AsHandle(file), to, nullptr, FILE_BEGIN) != 0;
}

// Windows writes back on its own schedule and has no hint to give it.
void StartWriteBack(FileHandle, std::uint64_t, std::uint64_t) {}

bool SyncFile(FileHandle file, Error* err) {
  if (!FlushFileBuffers(AsHandle(file))) {
    *err = LastError();
    return false;
  }
  return true;
}

// Older SDK headers, mingw-w64's among them, lack this one.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

Error SystemError(int code) {
  Fault fault = Fault::kSystem;
  switch (code) {
    // A pipe whose reader has closed it refuses writes as "being closed"
    // (ERROR_NO_DATA), or as broken once it is gone.
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE: fault = Fault::kBrokenPipe; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: fault = Fault::kNoSuchFile; break;
    case ERROR_ACCESS_DENIED: fault = Fault::kPermissionDenied; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: fault = Fault::kNoSpace; break;
    case ERROR_DISK_QUOTA_EXCEEDED:
    case ERROR_NOT_ENOUGH_QUOTA: fault = Fault::kQuotaExceeded; break;
    case ERROR_WRITE_PROTECT: fault = Fault::kReadOnlyFileSystem; break;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: fault = Fault::kInputOutput; break;
    case ERROR_FILENAME_EXCED_RANGE: fault = Fault::kSystemNameTooLong; break;
    case ERROR_TOO_MANY_LINKS: fault = Fault::kTooManyLinks; break;
    case ERROR_FILE_TOO_LARGE: fault = Fault::kFileTooLarge; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY: fault = Fault::kBusy; break;
    case ERROR_INVALID_HANDLE: fault = Fault::kNotOpen; break;
    case ERROR_DIRECTORY: fault = Fault::kNotDirectory; break;
    default: break;
  }
  return Error(fault, code, SystemMessage(static_cast<DWORD>(code)));
}

bool CloseFile(FileHandle file, Error* err) {
  if (!CloseHandle(AsHandle(file))) {
    *err = LastError();
    return false;
  }
  return true;
}

namespace {

/// Why `path` cannot be reached as a folder, told plainly where a link is to blame.
Error FolderError(const std::string& path, DWORD code) {
  DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());  // of the link itself
  if ((code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) &&
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return Error{Fault::kLinkLeadsNowhere};
  if (code == ERROR_CANT_RESOLVE_FILENAME) return Error{Fault::kLinkLoops};
  return SystemError(static_cast<int>(code));
}

/// Creates one folder level by its path, and says whether it did. An
/// existing folder, or a link to one, is no error; a file of another kind is.
bool MakeDirectory(const std::string& path, bool* created, Error* err) {
  *created = CreateDirectoryW(SystemPath(path).c_str(), nullptr) != 0;
  if (*created) return true;
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    // A folder, a link to one (whether it leads anywhere OpenFolder tells), or a file.
    if (IsDirectory(path)) return true;
    *err = Error{Fault::kNotDirectory};
    return false;
  }
  *err = SystemError(static_cast<int>(code));
  return false;
}

}  // namespace

bool OpenFolder(const std::string& path, Folder* folder, Error* err) {
  // Without delete sharing: while the run holds the folder, nobody can
  // rename or remove it, so the path it was opened by leads to it until the
  // end unless a link along the path is swapped, which IsInFolder catches.
  HANDLE handle = CreateFileW(SystemPath(path).c_str(),
                              FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = FolderError(path, GetLastError());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *err = Error{Fault::kNotDirectory};
    CloseHandle(handle);
    return false;
  }
  folder->path = path;
  folder->handle = FromHandle(handle);
  return true;
}

void CloseFolder(Folder* folder) {
  if (folder->handle != NoFile) CloseHandle(AsHandle(folder->handle));
  folder->handle = NoFile;
}

namespace {

/// Whether the entry `name` in `parent` is a link (a reparse point), which
/// the user placed and which leads elsewhere by design.
bool IsLinkIn(const Folder& parent, const std::string& name) {
  const DWORD attributes = GetFileAttributesW(InFolder(parent, name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool MakeDirectoryIn(const Folder& parent, const std::string& name, bool* created, Error* err) {
  // Win32 makes folders only by path: what the path reaches is checked, as
  // every path in the held folder is, to be the held folder's entry.
  const std::string path = parent.path + "\\" + name;
  if (!MakeDirectory(path, created, err)) return false;
  Folder made;
  if (!OpenFolderIn(parent, name, path, &made, err)) return false;
  CloseFolder(&made);
  return true;
}

bool FolderIdentity(const Folder& folder, FileIdentity* identity) {
  return IdentityOf(AsHandle(folder.handle), identity);
}

bool OpenFolderIn(const Folder& parent, const std::string& name, const std::string& path,
                  Folder* folder, Error* err, FollowLinks links) {
  if (links == FollowLinks::kNever && IsLinkIn(parent, name)) {
    *err = Error{Fault::kListedFolderChanged};
    return false;
  }
  Folder opened;
  if (!OpenFolder(parent.path + "\\" + name, &opened, err)) return false;
  // Found somewhere else than in the held folder: through a link the user
  // placed there, as OpenFolder follows them, or through one swapped meanwhile.
  if (!IsInFolder(parent, AsHandle(opened.handle)) && !IsLinkIn(parent, name)) {
    CloseFolder(&opened);
    *err = Error{Fault::kFolderChanged};
    return false;
  }
  *folder = opened;
  folder->path = path;
  return true;
}

bool ListFolder(const Folder& folder, bool (*)(const std::string&),
                std::vector<FolderEntry>* entries, Error* err) {
  entries->clear();
  const std::string& path = folder.path;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(SystemPath(path + "\\*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    *err = LastError();
    return false;
  }
  std::vector<std::pair<std::wstring, FolderEntry>> listed;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    entry.name = Narrow(name.c_str());
    const DWORD attributes = found.dwFileAttributes;
    const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    entry.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) || name[0] == L'.';
    // A link to a folder (a symbolic link or a junction) is neither; a link
    // to a file counts as the file.
    entry.is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !link;
    entry.is_file = !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    listed.emplace_back(name, std::move(entry));
  } while (FindNextFileW(search, &found));
  const DWORD code = GetLastError();
  FindClose(search);
  if (code != ERROR_NO_MORE_FILES) {
    *err = SystemError(static_cast<int>(code));
    return false;
  }
  std::sort(listed.begin(), listed.end(),
            [](const auto& a, const auto& b) { return NameComesBefore(a.first, b.first); });
  for (auto& [name, entry] : listed) entries->push_back(std::move(entry));
  return true;
}

bool IsFolder(const std::string& path) { return IsDirectory(path); }

bool CurrentFolder(std::string* path) {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return false;
  std::wstring name(size, L'\0');
  const DWORD got = GetCurrentDirectoryW(size, name.data());
  if (got == 0 || got >= size) return false;
  name.resize(got);
  *path = Narrow(name.c_str());
  return true;
}

std::vector<std::string> UserSettingsPaths(const std::string& file_name) {
  std::vector<std::string> paths;
  // The environment's %APPDATA%, as the user and a test may set it.
  std::wstring appdata(32768, L'\0');
  const DWORD size = GetEnvironmentVariableW(L"APPDATA", appdata.data(), static_cast<DWORD>(appdata.size()));
  if (size > 0 && size < appdata.size()) {
    appdata.resize(size);
    paths.push_back(Narrow(appdata.c_str()) + "\\paraindent\\" + file_name);
  }
  std::wstring program(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  if (length > 0 && length < program.size()) {
    program.resize(length);
    const std::size_t separator = program.find_last_of(L"\\/");
    if (separator != std::wstring::npos)
      paths.push_back(Narrow(program.substr(0, separator + 1).c_str()) + file_name);
  }
  return paths;
}

bool LookAtEntry(const Folder& folder, const std::string& name, Entry* entry, Error* err) {
  *entry = Entry{};
  HANDLE handle = CreateFileW(InFolder(folder, name).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;
    *err = SystemError(static_cast<int>(code));
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(handle, &info) && IdentityOf(handle, &entry->identity);
  if (!ok) {
    *err = LastError();
  } else if (!IsInFolder(folder, handle)) {
    *err = Error{Fault::kFolderChanged};
    ok = false;
  }
  CloseHandle(handle);
  if (!ok) return false;
  entry->exists = true;
  entry->is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry->is_file = !entry->is_directory && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  entry->read_only = !entry->is_directory && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  entry->attributes = info.dwFileAttributes;
  return true;
}

bool CreateNewFile(const Folder& folder, const std::string& name, FileHandle* file,
                   bool* name_taken, Error* err) {
  // CREATE_NEW: a name some other run holds is never shared. DELETE access:
  // the file is moved and removed through this handle.
  HANDLE handle = CreateFileW(InFolder(folder, name).c_str(), GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    *name_taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    *err = SystemError(static_cast<int>(code));
    return false;
  }
  if (!IsInFolder(folder, handle)) {
    // Made somewhere else, through a link swapped meanwhile: it goes at once.
    RemoveWhenClosed(handle);
    CloseHandle(handle);
    *name_taken = false;
    *err = Error{Fault::kFolderChanged};
    return false;
  }
  *file = FromHandle(handle);
  return true;
}

bool CreateTempFile(const Folder& folder, FileHandle* file, std::string* temp_name,
                    Error* err) {
  return CreateNamedTemp(folder, file, temp_name, err);
}

namespace {

/// FNV-1a: a digest of a short text, for the parts of a temporary name.
std::uint32_t Digest(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace

TempMaker ThisRun() {
  static const TempMaker run = [] {
    TempMaker maker;
    maker.process = GetCurrentProcessId();
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
      maker.started = ((static_cast<std::uint64_t>(created.dwHighDateTime) << 32) |
                       created.dwLowDateTime) & TempStartedMask;
    }
    WCHAR host[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(host, &size);
    maker.host = Digest(Narrow(host));
    return maker;
  }();
  return run;
}

bool RunHasEnded(const TempMaker&) { return false; }

void RemoveLeftoverTemps(const Folder&) {}

bool OpenInputFileIn(const Folder& folder, const std::string& name, const std::string&,
                     FileHandle* file, FileIdentity* identity, std::uint32_t* permissions,
                     Error* err) {
  if (!OpenInputFile(folder.path + "\\" + name, file, identity, permissions, err)) return false;
  // Reached through a folder swapped since it was opened: not the file listed.
  if (!IsInFolder(folder, AsHandle(*file)) && !IsLinkIn(folder, name)) {
    CloseHandle(AsHandle(*file));
    *err = Error{Fault::kListedFolderChanged};
    return false;
  }
  return true;
}

bool TrustedOwner(FileHandle, std::string* owner) {
  owner->clear();
  return true;
}

bool TrustedOwnerOf(const std::string&, std::string* owner) {
  owner->clear();
  return true;
}

std::uint64_t TempNameSeed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart);
}

bool CopyAttributes(FileHandle file, const Entry& earlier, std::uint32_t, Error* err) {
  // What a user sets on a text file; read-only outputs are never replaced,
  // and the kind of entry is not the new file's to take.
  constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = earlier.attributes & KeptAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(AsHandle(file), FileBasicInfo, &basic, sizeof basic)) {
    *err = LastError();
    return false;
  }
  return true;
}

bool GiveNewPermissions(FileHandle, std::uint32_t, Error*) { return true; }

namespace {

/// Renames the open file to `name` below `root`, or to the full path `name`
/// when `root` is null.
bool RenameByHandle(HANDLE file, HANDLE root, const std::wstring& name) {
  std::string buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(WCHAR), '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = root;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(WCHAR));
  std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

/// The full path of `name` in the folder, as the system names the folder now:
/// every link along it resolved, in the form a rename takes ("\??\C:\...").
bool FullPathIn(const Folder& folder, const std::wstring& name, std::wstring* path) {
  HANDLE handle = AsHandle(folder.handle);
  std::wstring final_path(32768, L'\0');
  DWORD size = GetFinalPathNameByHandleW(handle, final_path.data(),
                                         static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
  if (size > 0 && size < final_path.size()) {
    final_path.resize(size);
    if (final_path.compare(0, 4, L"\\\\?\\") == 0) final_path.erase(0, 4);
    *path = L"\\??\\" + final_path + L"\\" + name;
    return true;
  }
  // Wine answers ERROR_MORE_DATA for a path past MAX_PATH, however large the
  // buffer. The folder's path on its volume, which the handle gives at any
  // length, then goes below the root that the folder's name leads to, when
  // that root is the folder's own volume.
  if (size == 0 && GetLastError() != ERROR_MORE_DATA) return false;
  DWORD volume, root_volume;
  std::wstring on_volume, root(32768, L'\0');
  if (!Location(handle, &volume, &on_volume) ||
      !GetVolumePathNameW(SystemPath(folder.path).c_str(), root.data(),
                          static_cast<DWORD>(root.size())) ||
      !GetVolumeInformationW(root.c_str(), nullptr, 0, &root_volume, nullptr, nullptr, nullptr, 0))
    return false;
  if (root_volume != volume) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return false;
  }
  root.resize(root.find(L'\0'));
  if (root.compare(0, 4, L"\\\\?\\") == 0) {
    root.erase(0, 4);
  } else if (root.compare(0, 2, L"\\\\") == 0) {
    root = L"UNC" + root.substr(1);
  }
  if (!root.empty() && root.back() == L'\\') root.pop_back();
  if (on_volume == L"\\") on_volume.clear();
  *path = L"\\??\\" + root + on_volume + L"\\" + name;
  return true;
}

}  // namespace

bool MoveTempOver(const Folder& folder, FileHandle temp_file, const std::string&,
                  const std::string& name, Error* err) {
  // The temporary file, by its handle, to `name` in the folder held open, by
  // its handle: no path is looked up again, so no link swapped along one can
  // send the file elsewhere.
  std::wstring wide_name = Wide(name);
  HANDLE root = AsHandle(folder.handle);
  DWORD code = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (RenameByHandle(AsHandle(temp_file), root, wide_name)) return true;
    code = GetLastError();
    if (code == ERROR_INVALID_PARAMETER && root) {
      // Some systems (Wine) take no name relative to a folder here. Then the
      // folder held open is named by the full path it has now, links
      // resolved: it cannot be renamed or removed while held, so only a
      // folder above it renamed in the moment between could mislead the move.
      std::wstring full_path;
      if (!FullPathIn(folder, wide_name, &full_path)) {
        code = GetLastError();
        break;
      }
      root = nullptr;
      wide_name = full_path;
      --attempt;
      continue;
    }
    if (!IsPassingLock(code)) break;
    Sleep(50);
  }
  *err = SystemError(static_cast<int>(code));
  return false;
}

void RemoveTemp(const Folder&, FileHandle temp_file, const std::string&) {
  RemoveWhenClosed(AsHandle(temp_file));
}

bool OpenFileIdentity(FileHandle file, FileIdentity* identity) {
  return GetFileType(AsHandle(file)) == FILE_TYPE_DISK && IdentityOf(AsHandle(file), identity);
}
