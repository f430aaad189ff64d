#ifndef PARAINDENT_PLATFORM_FILE_SYSTEM_WIN32_H_
#define PARAINDENT_PLATFORM_FILE_SYSTEM_WIN32_H_

#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>

// The decisions of file_system-win32.cc that need no file: what a link's
// reparse data names, what a listed entry is, how a full path is cut into
// parts, and whose files and links are trusted. Links, special files and
// owners other than the user can be made only on Windows itself, so these
// are tested on their own. And the one step the interrupt handler shares
// with the file services: the mark that removes a file when it is closed.

/// What a link's reparse data (FSCTL_GET_REPARSE_POINT) says it leads to:
/// a full path in Win32 form (C:\..., \\server\share\..., \\?\Volume{...}\...),
/// or, when `relative`, a path from the link's own folder. False for data that
/// is neither a symbolic link nor a junction, or that is cut short.
bool ReadLinkData(const void* data, std::size_t size, std::wstring* target, bool* relative);

/// What an entry is, by its attributes and, for a reparse point, its tag, as
/// a listing or the entry opened itself tells them.
enum class EntryKind {
  kFolder,
  /// A regular file: no reparse point, or one whose file system's filter
  /// serves the file itself (a cloud file, a deduplicated or compressed one).
  kFile,
  /// A symbolic link or a junction, which the walk follows when it may.
  kLink,
  /// Neither a folder nor a regular file: a FIFO, a socket or a device of
  /// the Linux subsystem, or a name of another entry that Windows itself does
  /// not follow (the Linux subsystem's own links).
  kOther,
};
EntryKind KindOf(DWORD attributes, DWORD tag);

/// A full path cut into its root (C:, \\server\share, or \\?\ and the name
/// of a volume, each without the separator after it) and its parts, empty
/// ones left out. A long-path form (\\?\C:\..., \\?\UNC\...) has the root of
/// its ordinary form. False for a path with no such root (a device's, \\.\NUL).
bool SplitFullPath(const std::wstring& path, std::wstring* root, std::vector<std::wstring>* parts);

/// Whether a file or link that `owner` owns may steer the run: the user
/// running it could have made it, being that user, or one of the
/// Administrators or SYSTEM, who could change anything anyway.
bool IsTrustedOwnerSid(PSID owner);

/// Marks the open file to be removed when its last handle closes, or, when
/// `remove` is false, clears that mark: by the handle, so that it is this
/// file that goes or stays, wherever a swapped link may have put its name.
/// False, with the system's error, when the file system takes no mark.
bool MarkRemovedWhenClosed(HANDLE file, bool remove);

#endif  // PARAINDENT_PLATFORM_FILE_SYSTEM_WIN32_H_
