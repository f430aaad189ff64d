/*
 * Implements the file services over Windows HANDLEs, kept in a FileHandle by reinterpret_cast,
 * with each UTF-8 name converted by Wide for the wide call. A file's identity is its volume serial
 * number and 64-bit file index, read from an open handle; PathIsFile opens the entry itself to
 * compare them. Errors carry SystemMessage's text for GetLastError's code, or a fixed text where
 * no call failed. A move over a file is retried while another process briefly holds it.
 */
#include "textio/file_system.h"

#include <cstdio>

#include <windows.h>

#include "textio/wide-win32.h"

// Names are UTF-8 inside the program and go to the wide calls as UTF-16, so
// that every name Windows can hold is reached, whatever the ANSI code page.

namespace {

std::string LastMessage() { return SystemMessage(GetLastError()); }

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

bool IdentityOf(HANDLE handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity->device = info.dwVolumeSerialNumber;
  // The two 32-bit halves join high first: high 1 and low 2 make 0x100000002.
  identity->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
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
                   std::string* err) {
  // CreateFileW without FILE_FLAG_BACKUP_SEMANTICS cannot open a directory, so a directory is told
  // apart by its attributes first.
  if (IsDirectory(path)) {
    *err = "Is a directory";
    return false;
  }
  // Sharing read, write and delete lets other programs keep using, renaming or deleting the file
  // while it is read.
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = LastMessage();
    return false;
  }
  // Pipes, consoles and character devices report other types than FILE_TYPE_DISK and are refused.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *err = "not a regular file";
    CloseHandle(handle);
    return false;
  }
  if (!IdentityOf(handle, identity)) {
    *err = LastMessage();
    CloseHandle(handle);
    return false;
  }
  *file = FromHandle(handle);
  return true;
}

bool CreateOutputFile(const std::string& path, FileHandle* file, std::string* err) {
  // CREATE_ALWAYS truncates an existing file; while it is written, others may only read it.
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = LastMessage();
    return false;
  }
  *file = FromHandle(handle);
  return true;
}

bool CreateTempFile(const std::string& directory, FileHandle* file, std::string* temp_path,
                    std::string* err) {
  static unsigned counter = 0;
  const unsigned long seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "/.paraindent-%lu-%lx.tmp",
                  static_cast<unsigned long>(GetCurrentProcessId()),
                  (seed + counter++ * 7919UL) & 0xffffffUL);
    std::string path = directory + name;
    // CREATE_NEW: a name some other run holds is never shared. Sharing for
    // delete lets an interrupt remove the file while it is still open.
    HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *file = FromHandle(handle);
      *temp_path = path;
      return true;
    }
    DWORD code = GetLastError();
    // Only these two codes mean the name is taken and lead to another attempt.
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      *err = SystemMessage(code);
      return false;
    }
  }
  *err = "cannot find a free temporary name";
  return false;
}

std::int64_t ReadFileBytes(FileHandle file, void* bytes, std::size_t size, std::string* err) {
  DWORD got = 0;
  // ReadFile takes a DWORD count, so one call asks for at most 1 GiB; asking for 3 GiB returns 1
  // GiB or less.
  DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(AsHandle(file), bytes, wanted, &got, nullptr)) {
    DWORD code = GetLastError();
    // A pipe whose writer has closed and an end-of-file report both read as 0, the end of the
    // input.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    *err = SystemMessage(code);
    return -1;
  }
  return got;
}

bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, std::string* err) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteFile(AsHandle(file), at, chunk, &done, nullptr)) {
      *err = LastMessage();
      return false;
    }
    // WriteFile may report fewer bytes than asked; the loop goes on from there, at most 1 GiB per
    // call.
    at += done;
    size -= done;
  }
  return true;
}

bool CloseFile(FileHandle file, std::string* err) {
  if (!CloseHandle(AsHandle(file))) {
    *err = LastMessage();
    return false;
  }
  return true;
}

bool MakeDirectory(const std::string& path, bool* created, std::string* err) {
  *created = CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
  if (*created) return true;
  DWORD code = GetLastError();
  // The same code comes for a file of that name, so the attributes decide whether the wanted
  // directory is there.
  if (code == ERROR_ALREADY_EXISTS) {
    if (IsDirectory(path)) return true;
    *err = "Not a directory";
    return false;
  }
  *err = SystemMessage(code);
  return false;
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string* err) {
  // A directory at `to` is refused before any attempt, with a text of its own.
  if (IsDirectory(to)) {
    *err = "Is a directory";
    return false;
  }
  DWORD code = 0;
  // Up to 20 attempts 50 ms apart make about a second; any error other than the three lock codes
  // ends the loop at once, and err holds the last code seen.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    code = GetLastError();
    if (!IsPassingLock(code)) break;
    Sleep(50);
  }
  *err = SystemMessage(code);
  return false;
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

void RemoveEmptyFolder(const std::string& path) { RemoveDirectoryW(Wide(path).c_str()); }

bool PathIsFile(const std::string& path, const FileIdentity& identity) {
  // The entry itself: a link there is a file of its own, not the one it names.
  HANDLE handle = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FileIdentity found;
  bool same = IdentityOf(handle, &found) && found.device == identity.device &&
              found.file == identity.file;
  CloseHandle(handle);
  return same;
}
