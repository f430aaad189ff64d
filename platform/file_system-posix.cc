#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

/// Why `path` cannot be reached, told plainly where a link is to blame: the
/// system's own words for it ("No such file or directory", "Too many levels
/// of symbolic links") send the user looking for the wrong thing, and are not
/// in the user's language.
Error PathError(const std::string& path, int error_number) {
  struct stat st;
  if (error_number == ENOENT && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return Error{Fault::kLinkLeadsNowhere};
  if (error_number == ELOOP) return Error{Fault::kLinkLoops};
  return SystemError(error_number);
}

}  // namespace

bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::uint32_t* permissions, Error* err) {
  struct stat named;
  if (stat(path.c_str(), &named) != 0) {
    *err = PathError(path, errno);
    return false;
  }
  if (!S_ISREG(named.st_mode)) {
    *err = S_ISDIR(named.st_mode) ? SystemError(EISDIR) : Error{Fault::kNotRegularFile};
    return false;
  }
  // O_NONBLOCK: should the name become a FIFO after the look above, open()
  // still does not wait for a writer. On a regular file the flag does nothing.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = SystemError(errno);
    return false;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    *err = SystemError(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(opened.st_mode) || !(IdentityOf(opened) == IdentityOf(named))) {
    *err = Error{Fault::kReplacedWhileOpening};
    close(fd);
    return false;
  }
  *identity = IdentityOf(opened);
  *permissions = opened.st_mode & 0777;
  *file = fd;
  return true;
}

bool EntryIdentity(const std::string& path, FileIdentity* identity) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  *identity = IdentityOf(st);
  return true;
}

bool OpenFileIdentity(FileHandle file, FileIdentity* identity) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *identity = IdentityOf(st);
  return true;
}

namespace {

/// Waits until `fd` can be read or written (`events`), for a descriptor its
/// owner left non-blocking (a standard stream shared with another program):
/// its EAGAIN means "not yet", never "failed".
bool WaitFor(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool NotYet(int error_number) { return error_number == EAGAIN || error_number == EWOULDBLOCK; }

}  // namespace

std::int64_t ReadFileBytes(FileHandle file, void* bytes, std::size_t size, Error* err) {
  const int fd = static_cast<int>(file);
  for (;;) {
    ssize_t got = read(fd, bytes, size);
    if (got >= 0) return got;
    if (errno == EINTR || (NotYet(errno) && WaitFor(fd, POLLIN))) continue;
    *err = SystemError(errno);
    return -1;
  }
}

bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, Error* err) {
  // SIGPIPE is ignored for the whole run, so a reader gone away shows here as EPIPE.
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t done = write(static_cast<int>(file), at, size);
    if (done < 0) {
      if (errno == EINTR || (NotYet(errno) && WaitFor(static_cast<int>(file), POLLOUT))) continue;
      *err = SystemError(errno);
      return false;
    }
    at += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool FilePosition(FileHandle file, std::uint64_t* position) {
  // A regular file only: some devices take lseek and read on regardless.
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t at = lseek(static_cast<int>(file), 0, SEEK_CUR);
  if (at < 0) return false;
  *position = static_cast<std::uint64_t>(at);
  return true;
}

bool SeekFile(FileHandle file, std::uint64_t position) {
  return lseek(static_cast<int>(file), static_cast<off_t>(position), SEEK_SET) >= 0;
}

void StartWriteBack(FileHandle file, std::uint64_t offset, std::uint64_t size) {
#if defined(__linux__)
  // Only a hint: should the system refuse, the flush at the end does it all.
  sync_file_range(static_cast<int>(file), static_cast<off64_t>(offset),
                  static_cast<off64_t>(size), SYNC_FILE_RANGE_WRITE);
#else
  (void)file, (void)offset, (void)size;
#endif
}

bool SyncFile(FileHandle file, Error* err) {
  // The data, and the size that says how much of it there is; the times can wait.
  while (fdatasync(static_cast<int>(file)) != 0) {
    if (errno == EINTR) continue;
    *err = SystemError(errno);
    return false;
  }
  return true;
}

Error SystemError(int code) {
  Fault fault = Fault::kSystem;
  switch (code) {
    case EPIPE: fault = Fault::kBrokenPipe; break;
    case EISDIR: fault = Fault::kIsDirectory; break;
    case ENOTDIR: fault = Fault::kNotDirectory; break;
    case ENOENT: fault = Fault::kNoSuchFile; break;
    case EACCES:
    case EPERM: fault = Fault::kPermissionDenied; break;
    case ENOSPC: fault = Fault::kNoSpace; break;
#ifdef EDQUOT
    case EDQUOT: fault = Fault::kQuotaExceeded; break;
#endif
    case EROFS: fault = Fault::kReadOnlyFileSystem; break;
    case EIO: fault = Fault::kInputOutput; break;
    case ENAMETOOLONG: fault = Fault::kSystemNameTooLong; break;
    case EMLINK: fault = Fault::kTooManyLinks; break;
    case EFBIG: fault = Fault::kFileTooLarge; break;
    case EBUSY:
    case ETXTBSY: fault = Fault::kBusy; break;
    case EBADF: fault = Fault::kNotOpen; break;
    default: break;
  }
  return Error(fault, code, std::strerror(code));
}

bool CloseFile(FileHandle file, Error* err) {
  if (close(static_cast<int>(file)) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

bool MakeDirectory(const std::string& path, bool* created, Error* err) {
  *created = mkdir(path.c_str(), 0777) == 0;
  if (*created) return true;
  int error_number = errno;
  struct stat st;
  if (error_number == EEXIST) {
    // Something stands there: a folder, a link to one, or neither.
    if (stat(path.c_str(), &st) != 0) {
      *err = PathError(path, errno);
      return false;
    }
    if (S_ISDIR(st.st_mode)) return true;
    error_number = ENOTDIR;
  }
  *err = SystemError(error_number);
  return false;
}

bool OpenFolder(const std::string& path, Folder* folder, Error* err) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *err = PathError(path, errno);
    return false;
  }
  folder->path = path;
  folder->handle = fd;
  return true;
}

void CloseFolder(Folder* folder) {
  if (folder->handle != NoFile) close(static_cast<int>(folder->handle));
  folder->handle = NoFile;
}

bool MakeDirectoryIn(const Folder& parent, const std::string& name, bool* created, Error* err) {
  const int at = static_cast<int>(parent.handle);
  *created = mkdirat(at, name.c_str(), 0777) == 0;
  if (*created) return true;
  int error_number = errno;
  struct stat st;
  if (error_number == EEXIST) {
    // Something stands there: a folder, a link to one, or neither.
    if (fstatat(at, name.c_str(), &st, 0) != 0) {
      error_number = errno;
      if (error_number == ENOENT && fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        *err = Error{Fault::kLinkLeadsNowhere};
      } else {
        *err = error_number == ELOOP ? Error{Fault::kLinkLoops} : SystemError(error_number);
      }
      return false;
    }
    if (S_ISDIR(st.st_mode)) return true;
    error_number = ENOTDIR;
  }
  *err = SystemError(error_number);
  return false;
}

bool OpenFolderIn(const Folder& parent, const std::string& name, const std::string& path,
                  Folder* folder, Error* err) {
  int fd = openat(static_cast<int>(parent.handle), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno == ELOOP ? Error{Fault::kLinkLoops} : SystemError(errno);
    return false;
  }
  folder->path = path;
  folder->handle = fd;
  return true;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, Error* err) {
  entries->clear();
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    *err = SystemError(errno);
    return false;
  }
  const int at = dirfd(dir);
  for (;;) {
    errno = 0;
    const struct dirent* found = readdir(dir);
    if (!found) break;
    FolderEntry entry;
    entry.name = found->d_name;
    if (entry.name == "." || entry.name == "..") continue;
    entry.hidden = entry.name[0] == '.';
    unsigned char type = found->d_type;
    struct stat st;
    if (type == DT_UNKNOWN && fstatat(at, found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    entry.is_folder = type == DT_DIR;
    // A link counts as the file it leads to; a link to a folder is neither.
    entry.is_file = type == DT_REG || (type == DT_LNK && fstatat(at, found->d_name, &st, 0) == 0 &&
                                       S_ISREG(st.st_mode));
    entries->push_back(std::move(entry));
  }
  const int error_number = errno;
  closedir(dir);
  if (error_number != 0) {
    *err = SystemError(error_number);
    return false;
  }
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CurrentFolder(std::string* path) {
  char* name = getcwd(nullptr, 0);
  if (!name) return false;
  *path = name;
  std::free(name);
  return true;
}

std::vector<std::string> UserSettingsPaths(const std::string& file_name) {
  // As the XDG base directories say: $XDG_CONFIG_HOME when it is set to an
  // absolute name, ~/.config otherwise.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return {folder + "/paraindent/" + file_name};
}

bool LookAtEntry(const Folder& folder, const std::string& name, Entry* entry, Error* err) {
  *entry = Entry{};
  struct stat st;
  if (fstatat(static_cast<int>(folder.handle), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    *err = SystemError(errno);
    return false;
  }
  entry->exists = true;
  entry->is_directory = S_ISDIR(st.st_mode);
  entry->is_file = S_ISREG(st.st_mode);
  // By the bits alone, whoever runs the program: even root should not
  // overwrite what its owner has marked as not to be written. A link has
  // no bits of its own that mean anything, and is simply replaced.
  entry->read_only = S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  // The permission bits only: set-user-ID and the like are not for a text to inherit.
  entry->attributes = S_ISREG(st.st_mode) ? st.st_mode & 0777 : 0;
  entry->identity = IdentityOf(st);
  return true;
}

bool CreateNewFile(const Folder& folder, const std::string& name, FileHandle* file,
                   bool* name_taken, Error* err) {
  // O_EXCL: a name some other run holds is never shared. Mode 0600: until
  // the last byte is written, nobody but the owner may open it, whatever
  // the text's own permissions will be.
  int fd = openat(static_cast<int>(folder.handle), name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *name_taken = errno == EEXIST;
    *err = SystemError(errno);
    return false;
  }
  *file = fd;
  return true;
}

std::uint64_t ProcessNumber() { return static_cast<std::uint64_t>(getpid()); }

std::uint64_t TempNameSeed() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20);
}

bool CopyAttributes(FileHandle file, const Entry& earlier, Error* err) {
  if (fchmod(static_cast<int>(file), static_cast<mode_t>(earlier.attributes)) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

bool GiveNewPermissions(FileHandle file, std::uint32_t input_permissions, Error* err) {
  // The umask can only be read by setting it; nothing else runs meanwhile.
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t mode = static_cast<mode_t>((input_permissions | S_IRUSR | S_IWUSR) & 0777 & ~mask);
  if (fchmod(static_cast<int>(file), mode) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

bool MoveTempOver(const Folder& folder, FileHandle, const std::string& temp_name,
                  const std::string& name, Error* err) {
  const int at = static_cast<int>(folder.handle);
  if (renameat(at, temp_name.c_str(), at, name.c_str()) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

void RemoveTemp(const Folder& folder, FileHandle, const std::string& temp_name) {
  unlinkat(static_cast<int>(folder.handle), temp_name.c_str(), 0);
}
