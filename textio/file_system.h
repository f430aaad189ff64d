#ifndef PARAINDENT_TEXTIO_FILE_SYSTEM_H_
#define PARAINDENT_TEXTIO_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>

// The few file services the program needs, over the operating system's own
// calls. Names are passed through as the bytes the user gave; nothing is
// decoded. Each platform has its own implementation file.

/// An open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

/// What makes a file the same file whatever name reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
};

/// Opens an existing regular file for reading. Directories, pipes and devices
/// are refused (without blocking on a pipe that has no writer).
bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::string* err);

/// Creates the file, or truncates it when it exists, for writing.
bool CreateOutputFile(const std::string& path, FileHandle* file, std::string* err);

/// Creates a new file under a name of its own in `directory`, never one that
/// already exists, with the permissions any new file of the user gets.
bool CreateTempFile(const std::string& directory, FileHandle* file, std::string* temp_path,
                    std::string* err);

/// Reads up to `size` bytes. Returns the count read, 0 at the end of the file,
/// or -1 with `err` set.
std::int64_t ReadFileBytes(FileHandle file, void* bytes, std::size_t size, std::string* err);

/// Writes all `size` bytes or fails.
bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, std::string* err);

bool CloseFile(FileHandle file, std::string* err);

/// Creates one directory level, and says whether it did. An existing
/// directory is no error; an existing file of another kind is.
bool MakeDirectory(const std::string& path, bool* created, std::string* err);

/// Removes a directory if it is empty; used to clean up, so failure is not reported.
void RemoveEmptyFolder(const std::string& path);

/// Moves `from` over `to` in one step: `to` is the old file or the new one,
/// never a mix. A link standing at `to` is replaced, not followed.
bool MoveFileOver(const std::string& from, const std::string& to, std::string* err);

/// Removes a file; used to clean up, so failure is not reported.
void RemoveFile(const std::string& path);

/// True when the directory entry at `path` (not following a link there) is the
/// file with this identity.
bool PathIsFile(const std::string& path, const FileIdentity& identity);

#endif  // PARAINDENT_TEXTIO_FILE_SYSTEM_H_
