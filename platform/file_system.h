#ifndef PARAINDENT_PLATFORM_FILE_SYSTEM_H_
#define PARAINDENT_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/error.h"

// The few file services the program needs, over the operating system's own
// calls. A name is the bytes the user gave: on POSIX it goes to the system as
// it is; on Windows it is UTF-8 inside the program and goes to the wide calls
// as UTF-16 (platform/utf16.h). Each platform has its own implementation file;
// what both share is in file_system.cc. A failure is an Error whose fault
// says what kind it is, with the system's error number and words.

/// An open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle NoFile = -1;

/// What makes a file the same file whatever name reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// Opens an existing regular file for reading. The name is looked at first,
/// so a directory, pipe or device is refused without being opened (a FIFO's
/// writer is not released); what is opened must then be that same file.
/// `permissions` are its permission bits (POSIX), which a new copy of it takes.
bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::uint32_t* permissions, Error* err);

/// The directory entry `path` itself, not following a link there. False when
/// there is none.
bool EntryIdentity(const std::string& path, FileIdentity* identity);

/// The identity of a file already open, such as standard input, when it is a
/// regular file; false for a pipe, a terminal or a device.
bool OpenFileIdentity(FileHandle file, FileIdentity* identity);

/// Reads up to `size` bytes. Returns the count read, 0 at the end of the file,
/// or -1 with `err` set.
std::int64_t ReadFileBytes(FileHandle file, void* bytes, std::size_t size, Error* err);

/// Where the next read or write of the file falls; false for a pipe or a
/// terminal, which cannot go back.
bool FilePosition(FileHandle file, std::uint64_t* position);

/// Moves to `position`, as FilePosition gave it.
bool SeekFile(FileHandle file, std::uint64_t position);

/// Has the system start writing `size` bytes from `offset` to the disk,
/// without waiting, so that the flush at the end finds little left to do.
/// Where the system has no such call, it does nothing.
void StartWriteBack(FileHandle file, std::uint64_t offset, std::uint64_t size);

/// Writes all `size` bytes or fails. A reader that went away (a broken pipe)
/// is a failure like any other.
bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, Error* err);

/// Has the system put the file's data on the disk.
bool SyncFile(FileHandle file, Error* err);

bool CloseFile(FileHandle file, Error* err);

/// The system's error `code` (errno, or GetLastError on Windows) as an
/// Error: its kind, its number and its words.
Error SystemError(int code);

/// Creates one directory level, and says whether it did. An existing
/// directory, or a link to one, is no error; an existing file of another
/// kind, or a link that leads nowhere, is.
bool MakeDirectory(const std::string& path, bool* created, Error* err);

/// A folder held open for the length of a run. Every later step on the
/// output goes relative to the open folder, never through `path` again, so a
/// link swapped at `path` meanwhile changes nothing. `path` is kept for
/// messages, and on Windows for the calls that have no form relative to an
/// open folder (what they open is then checked to lie in it).
struct Folder {
  std::string path;
  FileHandle handle = NoFile;
};

/// Opens the folder `path` resolves to, following links the user placed.
bool OpenFolder(const std::string& path, Folder* folder, Error* err);
void CloseFolder(Folder* folder);

/// Creates the folder `name` in `parent`, relative to it, and says whether it
/// did. An existing folder, or a link to one, is no error; a file of another
/// kind, or a link that leads nowhere, is.
bool MakeDirectoryIn(const Folder& parent, const std::string& name, bool* created, Error* err);

/// Opens the folder `name` in `parent`, relative to it, following a link the
/// user placed there; `path` is its name for messages.
bool OpenFolderIn(const Folder& parent, const std::string& name, const std::string& path,
                  Folder* folder, Error* err);

/// What a folder's listing tells of one of its entries.
struct FolderEntry {
  std::string name;
  /// A folder of its own; a link to one is not.
  bool is_folder = false;
  /// A regular file, or a link to one.
  bool is_file = false;
  /// Hidden: a name that starts with a dot, or on Windows the hidden attribute.
  bool hidden = false;
};

/// The entries of the folder `path` ("." and ".." left out), sorted as this
/// platform's file manager sorts names: by their bytes on POSIX, as Explorer
/// does on Windows.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, Error* err);

/// Whether anything stands at `path`: a file, a folder, or a link, wherever
/// it leads.
bool EntryExists(const std::string& path);

/// Whether `path` leads to a folder, following links.
bool IsFolder(const std::string& path);

/// The current folder's absolute name; false when it cannot be told.
bool CurrentFolder(std::string* path);

/// Where the user's own `file_name` may be, in the order to look: on POSIX
/// in $XDG_CONFIG_HOME/paraindent (~/.config/paraindent without it); on
/// Windows in %APPDATA%\paraindent, then beside the program itself, the one
/// place a user who only drops files onto it can reach.
std::vector<std::string> UserSettingsPaths(const std::string& file_name);

/// What stands at a name in the folder, the entry itself (a link is not followed).
struct Entry {
  bool exists = false;
  bool is_directory = false;
  /// A file of its own, whose permissions or attributes the new output takes;
  /// not a link, a FIFO or a device, which the new output simply replaces.
  bool is_file = false;
  /// No write permission for anyone (POSIX), or the read-only attribute (Windows).
  bool read_only = false;
  /// The permission bits (POSIX) or the attributes (Windows), to give the new file.
  std::uint32_t attributes = 0;
  FileIdentity identity;
};
bool LookAtEntry(const Folder& folder, const std::string& name, Entry* entry, Error* err);

/// Creates a new file under a name of its own in `folder`, never one that
/// already exists, readable and writable by its owner alone until it is
/// given its final permissions.
bool CreateTempFile(const Folder& folder, FileHandle* file, std::string* temp_name,
                    Error* err);

/// Gives the open file the permissions or attributes of `earlier`.
bool CopyAttributes(FileHandle file, const Entry& earlier, Error* err);

/// Gives the open file the permissions of a first copy of an input whose
/// permission bits are `input_permissions`: those bits with the owner's
/// read and write added, under the umask, so that a private manuscript's
/// copy is private too (POSIX). On Windows a new file takes its folder's.
bool GiveNewPermissions(FileHandle file, std::uint32_t input_permissions, Error* err);

/// Moves the file `temp_name` (open as `temp_file`) over `name`, both in
/// `folder`, in one step: `name` is the old file or the new one, never a mix.
/// A link standing at `name` is replaced, not followed.
bool MoveTempOver(const Folder& folder, FileHandle temp_file, const std::string& temp_name,
                  const std::string& name, Error* err);

/// Removes the temporary file; used to clean up, so failure is not reported.
void RemoveTemp(const Folder& folder, FileHandle temp_file, const std::string& temp_name);

// Each platform's own pieces of CreateTempFile, which both share.

/// Creates the file `name` in `folder` for writing, failing when the name is
/// taken; `name_taken` then says so.
bool CreateNewFile(const Folder& folder, const std::string& name, FileHandle* file,
                   bool* name_taken, Error* err);
/// This process's number, and something that differs between runs of it.
std::uint64_t ProcessNumber();
std::uint64_t TempNameSeed();

#endif  // PARAINDENT_PLATFORM_FILE_SYSTEM_H_
