#ifndef PARAINDENT_PLATFORM_FILE_SYSTEM_H_
#define PARAINDENT_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

/// A folder held open for the length of a run. Every later step on the
/// output goes relative to the open folder, never through `path` again, so a
/// link swapped at `path` meanwhile changes nothing. `path` is kept for
/// messages, and on Windows for the calls that have no form relative to an
/// open folder (what they open is then checked to lie in it).
struct Folder {
  std::string path;
  FileHandle handle = NoFile;
};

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
/// A symbolic link (on Windows, a junction too) on the way, the file's own
/// name included, is followed only when the user running the program or the
/// system's administrators own it (TrustedOwner): another user who can write
/// to a shared folder must not be able to point a run at the owner's private
/// files. A link refused so is Fault::kUntrustedLink.
bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::uint32_t* permissions, Error* err);

/// The same for the file `name` in `folder`, whose name for messages is
/// `path`: a link there is followed as OpenInputFile follows one.
bool OpenInputFileIn(const Folder& folder, const std::string& name, const std::string& path,
                     FileHandle* file, FileIdentity* identity, std::uint32_t* permissions,
                     Error* err);

/// Whether the open file's owner is one whose files the run may obey: the
/// user running the program, or the system's administrators (root; on
/// Windows the Administrators group or SYSTEM). `owner` is the owner as
/// messages name it: "uid 1001" on POSIX, the account's name (or, when it
/// has none, its SID) on Windows.
bool TrustedOwner(FileHandle file, std::string* owner);

/// The owner of the entry at `path` itself, for a file that cannot be
/// opened, and whether TrustedOwner would trust it; false when it cannot be
/// looked at.
bool OwnerOf(const std::string& path, std::string* owner, bool* trusted);

/// How another user could have put the open file where it is, or changed
/// it, whoever owns it (POSIX).
enum class Placement {
  kOwn,  // no one else could have
  kWritableByAll,
  kSecondName,  // a hard link, made anywhere
  kOpenFolder,  // `folder` all may write to, with no sticky bit to stop them renaming
};
Placement WhoCouldHavePlaced(FileHandle file, const std::string& folder);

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
/// A `size` of 0 is up to the end of the file. Where the system has no such
/// call, it does nothing.
void StartWriteBack(FileHandle file, std::uint64_t offset, std::uint64_t size);

/// Writes all `size` bytes or fails. A reader that went away (a broken pipe)
/// is a failure like any other.
bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, Error* err);

/// Has the system put the file's data on the disk.
bool SyncFile(FileHandle file, Error* err);

/// Has the system put the folder's entries on the disk: the names moved
/// into it are then there after a crash (POSIX). Windows has no such call
/// for a folder: there it does nothing, and a move is journalled by NTFS.
bool SyncFolder(const Folder& folder, Error* err);

/// How many files the process may hold open at once (the soft limit), which
/// bounds how many copies may wait, open, to be moved into place.
std::size_t OpenFileLimit();

/// How many processors the process may run on (its affinity), at least 1.
unsigned UsableProcessors();

/// Reads the umask, once, before any thread starts: reading it may mean
/// setting it, and a folder made by another thread meanwhile would get the
/// wrong bits. Every later use takes the value read here (POSIX).
void ReadUmaskOnce();

bool CloseFile(FileHandle file, Error* err);

/// The system's error `code` (errno, or GetLastError on Windows) as an
/// Error: its kind, its number and its words.
Error SystemError(int code);

/// Opens the folder `path` resolves to, following links as OpenInputFile does.
bool OpenFolder(const std::string& path, Folder* folder, Error* err);
void CloseFolder(Folder* folder);

/// What makes the open folder the same folder whatever name reaches it.
bool FolderIdentity(const Folder& folder, FileIdentity* identity);

/// Creates the folder `name` in `parent`, relative to it, and says whether it
/// did. Anything already standing there is no error here: opening it next
/// tells whether it is a folder.
bool MakeFolderIn(const Folder& parent, const std::string& name, bool* created, Error* err);

/// How OpenFolderIn meets a symbolic link standing at the name.
enum class FollowLinks {
  kTrusted,  // followed when its owner is trusted, as OpenInputFile follows one
  kNever,    // refused, as Fault::kListedFolderChanged: a listing said a folder stood there
};

/// Opens the folder `name` in `parent`, relative to it; `path` is its name
/// for messages.
bool OpenFolderIn(const Folder& parent, const std::string& name, const std::string& path,
                  Folder* folder, Error* err, FollowLinks links = FollowLinks::kTrusted);

/// What a folder's listing tells of one of its entries.
struct FolderEntry {
  std::string name;
  /// A folder of its own; a link to one is not.
  bool is_folder = false;
  /// A regular file, or a link to one that may be followed.
  bool is_file = false;
  /// Hidden: a name that starts with a dot, or on Windows the hidden attribute.
  bool hidden = false;
  /// A link that is not followed, since another user owns it; set only for
  /// a link whose name would make it an input, with its owner, as messages
  /// name it (TrustedOwner), in `owner`.
  bool untrusted_link = false;
  std::string owner;
};

/// The entries of the open folder ("." and ".." left out), listed through
/// the folder held, sorted as this platform's file manager sorts names: by
/// their bytes on POSIX, as Explorer does on Windows. `wanted` tells, of an
/// entry's name, whether a link standing there is worth looking at (its
/// owner and what it leads to), and on Windows a file (whether it is a pipe
/// or a device that the listing shows as a file).
bool ListFolder(const Folder& folder, bool (*wanted)(const std::string& name),
                std::vector<FolderEntry>* entries, Error* err);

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
  bool is_folder = false;
  /// A file of its own, whose permissions or attributes the new output takes;
  /// not a link, a FIFO or a device, which the new output simply replaces.
  bool is_file = false;
  /// No write permission for anyone (POSIX), or the read-only attribute (Windows).
  bool read_only = false;
  /// The permission bits (POSIX) or the attributes (Windows), to give the new file.
  std::uint32_t attributes = 0;
  /// Owned by the user running the program (POSIX); always so on Windows,
  /// where the attributes say nothing of who may read the file.
  bool owned_by_user = true;
  FileIdentity identity;
};
bool LookAtEntry(const Folder& folder, const std::string& name, Entry* entry, Error* err);

/// Creates a new file in `folder`, readable and writable by its owner alone
/// until it is given its final permissions. Where the system can (Linux), it
/// has no name at all until MoveTempOver gives it the output's, so a run
/// killed outright leaves nothing behind, and `temp_name` is empty.
/// Elsewhere it has a name of its own (TempName), never one that already
/// exists; on Windows it is marked to be removed when the run closes it, as
/// the run does however it ends, until MoveTempOver clears the mark.
bool CreateTempFile(const Folder& folder, FileHandle* file, std::string* temp_name, Error* err);

/// The longest temporary name, its NUL included: the interrupt handler keeps
/// the name in a buffer of this size, made before any name is.
inline constexpr std::size_t TempNameSize = 64;

/// What a temporary name tells of the run that made it: enough to prove,
/// later, that the run is over and its file a leftover.
struct TempMaker {
  std::uint64_t process = 0;
  /// When the process started, in the system's own clock (Linux: ticks
  /// since the boot), to its low 48 bits (TempStartedMask).
  std::uint64_t started = 0;
  /// The system's boot, and the machine, each as a 32-bit digest: a shared
  /// disk may be written by runs on other machines, whose processes cannot
  /// be looked at from here. On Windows, where the start is read in the
  /// wall clock and so tells a process from any other across restarts, the
  /// boot is the same for every run.
  std::uint32_t boot = 0;
  std::uint32_t host = 0;
  bool operator==(const TempMaker&) const = default;
};

inline constexpr std::uint64_t TempStartedMask = (std::uint64_t{1} << 48) - 1;

/// The temporary name of the run `maker`, with a part that is hard to guess.
std::string TempName(const TempMaker& maker, std::uint32_t random);
/// The maker a temporary name names; false for any other name.
bool ReadTempName(const std::string& name, TempMaker* maker);

/// This run, as its temporary names name it.
TempMaker ThisRun();
/// Whether the run `maker` has certainly ended: it ran on this machine, and
/// in an earlier boot, or its process is gone or is another process now.
/// False whenever that cannot be told.
bool RunHasEnded(const TempMaker& maker);

/// Removes the temporary files in `folder` that are the user's own and
/// whose runs have certainly ended (RunHasEnded): what a run killed outright
/// left. Others' files, and files whose maker cannot be told, stay.
void RemoveLeftoverTemps(const Folder& folder);

/// Gives the open file the permissions or attributes of `earlier`, as far as
/// the input's `input_permissions` allow them (POSIX): a manuscript made
/// private since the last run gets a private copy.
bool CopyAttributes(FileHandle file, const Entry& earlier, std::uint32_t input_permissions,
                    Error* err);

/// Narrows what the copy's permissions let others do to what the input's
/// let them (POSIX): when the copy's group is not the input's (a folder's
/// set-group-ID bit gives it the folder's), its group may do no more than
/// everyone; an access list the folder's default one gave it goes; and in
/// an output folder another user owns, what the input's folder
/// `input_folder` kept others from, the copy keeps them from.
bool LimitToInput(FileHandle copy, FileHandle input, const std::string& input_folder,
                  const Folder& output_folder, Error* err);

/// Gives a folder the run has just made the permission bits of the folder
/// it stands for, `mirrored` (a name relative to `base`), with the owner's
/// own added, under the umask, and no access list but those bits: a
/// private folder's copies stay in a private folder (POSIX). When its group
/// is not that folder's, its group may do no more than everyone.
bool MirrorFolderPermissions(const Folder& made, const Folder& base, const std::string& mirrored,
                             Error* err);

/// Gives the open file the permissions of a first copy of an input whose
/// permission bits are `input_permissions`: those bits with the owner's
/// read and write added, under the umask, so that a private manuscript's
/// copy is private too (POSIX). On Windows a new file takes its folder's.
bool GiveNewPermissions(FileHandle file, std::uint32_t input_permissions, Error* err);

/// Moves the file `temp_name` (open as `temp_file`) over `name`, both in
/// `folder`, in one step: `name` is the old file or the new one, never a mix.
/// A link standing at `name` is replaced, not followed. A file with no name
/// is first given a temporary one, for the move: a run killed outright
/// between the two leaves that name, which RemoveLeftoverTemps knows.
bool MoveTempOver(const Folder& folder, FileHandle temp_file, const std::string& temp_name,
                  const std::string& name, Error* err);

/// Removes the temporary file (a file with no name goes when it is closed);
/// used to clean up, so failure is not reported.
void RemoveTemp(const Folder& folder, FileHandle temp_file, const std::string& temp_name);

// Each platform's own pieces of CreateTempFile, which both share.

/// Creates the file `name` in `folder` for writing, failing when the name is
/// taken; `name_taken` then says so.
bool CreateNewFile(const Folder& folder, const std::string& name, FileHandle* file,
                   bool* name_taken, Error* err);
/// A named temporary file in `folder`, under a name that is free.
bool CreateNamedTemp(const Folder& folder, FileHandle* file, std::string* temp_name, Error* err);
/// Something that differs between runs.
std::uint64_t TempNameSeed();
/// True the first time in a run that `folder` is asked about (by its
/// identity): RemoveLeftoverTemps lists each folder once a run.
bool FirstLookThisRun(const Folder& folder);
/// A 32-bit digest of a short text (a machine's name, a boot's), for the
/// parts of a temporary name.
std::uint32_t NameDigest(std::string_view text);

#endif  // PARAINDENT_PLATFORM_FILE_SYSTEM_H_
