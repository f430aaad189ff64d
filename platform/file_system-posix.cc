#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string_view>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

namespace {

/// The most links one name may lead through, as the kernel allows.
constexpr int MostLinks = 40;

uid_t RunningUser() { return geteuid(); }

/// Whether a file or link owned by `owner` may steer the run: it is the
/// running user's own, or the administrator's, who could change anything anyway.
bool IsTrustedOwner(uid_t owner) { return owner == RunningUser() || owner == 0; }

/// An owner as messages name one.
std::string OwnerName(uid_t owner) { return "uid " + std::to_string(owner); }

Error UntrustedLink(const std::string& link, uid_t owner) {
  return Error(Fault::kUntrustedLink, {link, OwnerName(owner)});
}

/// A folder anyone may add to, and whose sticky bit does not keep them from
/// renaming or replacing what others put there: whatever stands in it may
/// be another user's doing, whoever owns it.
bool OpenToAll(const struct stat& folder) {
  return (folder.st_mode & S_IWOTH) != 0 && (folder.st_mode & S_ISVTX) == 0;
}

/// Opens `path`, from the folder `at` when it is relative, one part at a
/// time. A symbolic link on the way is followed only when IsTrustedOwner
/// says so, and it is read from the very entry whose owner was looked at
/// (readlinkat on an O_PATH descriptor), so that no link swapped in between
/// the look and the use is ever followed. The last part is opened with
/// `flags`; every folder on the way with O_PATH. `shown` is how messages
/// name `path`. Returns the descriptor, or -1 with `err` set.
int OpenTrusted(int at, const std::string& path, int flags, const std::string& shown, Error* err) {
  // The parts still to go, the next one last; each remembers how messages
  // name the entry it reaches, and whether a link's text gave it.
  struct Part {
    std::string name;
    std::string shown;
    bool from_link;
  };
  std::vector<Part> parts;
  const auto push_parts = [&parts](std::string_view text, const std::string& shown_folder,
                                   bool from_link) {
    std::vector<Part> found;
    std::string so_far = shown_folder;
    std::size_t begin = 0;
    while (begin <= text.size()) {
      std::size_t end = text.find('/', begin);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view name = text.substr(begin, end - begin);
      if (!name.empty() && name != ".") {
        so_far = so_far.empty() || so_far.back() == '/' ? so_far + std::string(name)
                                                        : so_far + "/" + std::string(name);
        found.push_back(Part{std::string(name), so_far, from_link});
      }
      begin = end + 1;
    }
    parts.insert(parts.end(), found.rbegin(), found.rend());
  };

  int current = -1;
  const auto move_to = [&current](int fd) {
    if (current >= 0) close(current);
    current = fd;
  };
  const auto fail = [&](Error error) {
    move_to(-1);
    *err = std::move(error);
    return -1;
  };
  const auto start_at_root = [&]() { move_to(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); };

  if (!path.empty() && path[0] == '/') {
    start_at_root();
    push_parts(path, "/", false);
  } else {
    move_to(openat(at, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // A name relative to an open folder is shown with that folder's name.
    std::string shown_folder;
    if (shown.size() > path.size() &&
        shown.compare(shown.size() - path.size(), path.size(), path) == 0) {
      shown_folder = shown.substr(0, shown.size() - path.size());
      while (shown_folder.size() > 1 && shown_folder.back() == '/') shown_folder.pop_back();
    }
    push_parts(path, shown_folder, false);
  }
  if (current < 0) return fail(SystemError(errno));
  if (parts.empty()) {
    // The folder itself: "/", "." or "./".
    const int fd = openat(current, ".", flags | O_CLOEXEC);
    if (fd < 0) return fail(SystemError(errno));
    move_to(-1);
    return fd;
  }
  int links = 0;
  for (;;) {
    const Part part = parts.back();
    parts.pop_back();
    const bool last = parts.empty();
    const int part_flags = last ? flags : O_PATH | O_DIRECTORY;
    int fd = openat(current, part.name.c_str(), part_flags | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (part_flags & O_PATH) != 0 && fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
      // O_PATH with O_NOFOLLOW opens a link itself: it is dealt with below.
    } else if (fd >= 0) {
      if (last) {
        move_to(-1);
        return fd;
      }
      move_to(fd);
      continue;
    } else {
      const int error_number = errno;
      // O_NOFOLLOW met a link (ELOOP), or O_DIRECTORY a link to a folder
      // (ENOTDIR): look at the entry itself, without following it.
      fd = openat(current, part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 || fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) {
        if (fd >= 0) close(fd);
        if (error_number == ENOENT && part.from_link) return fail(Error{Fault::kLinkLeadsNowhere});
        return fail(error_number == ELOOP ? Error{Fault::kLinkLoops} : SystemError(error_number));
      }
    }
    // `fd` is the link itself, and `st` tells of it.
    if (!IsTrustedOwner(st.st_uid)) {
      close(fd);
      return fail(UntrustedLink(part.shown, st.st_uid));
    }
    // The user's own link, moved here by someone who may rename it (in a
    // folder open to all), or linked here under a second name, would lead
    // the run wherever the user's links lead.
    struct stat folder;
    if (st.st_nlink > 1) {
      close(fd);
      return fail(Error(Fault::kLinkPlacedByOthers, {part.shown, LinkCauseName}));
    }
    if (fstat(current, &folder) != 0 || OpenToAll(folder)) {
      close(fd);
      return fail(Error(Fault::kLinkPlacedByOthers, {part.shown, LinkCauseFolder}));
    }
    if (++links > MostLinks) {
      close(fd);
      return fail(Error{Fault::kLinkLoops});
    }
    // A link of /proc gives no size: room for any name, then.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t size = readlinkat(fd, "", target.data(), target.size());
    close(fd);
    if (size < 0) return fail(SystemError(errno));
    if (static_cast<std::size_t>(size) >= target.size()) {
      // The link was changed meanwhile: what was looked at is not what was read.
      return fail(Error{Fault::kReplacedWhileOpening});
    }
    target.resize(static_cast<std::size_t>(size));
    if (target.empty()) return fail(SystemError(ENOENT));
    // What the link leads to is named, in messages, from the link's folder.
    const std::size_t slash = part.shown.rfind('/');
    const std::string shown_folder = target[0] == '/'             ? "/"
                                     : slash == std::string::npos ? ""
                                                                  : part.shown.substr(0, slash);
    if (target[0] == '/') {
      start_at_root();
      if (current < 0) return fail(SystemError(errno));
    }
    push_parts(target, shown_folder, true);
    if (parts.empty()) {
      // A link to "/" or to its own folder.
      const int self = openat(current, ".", flags | O_CLOEXEC);
      if (self < 0) return fail(SystemError(errno));
      move_to(-1);
      return self;
    }
  }
}

/// The same, for a regular file to read: a directory, pipe or device is
/// refused without being opened for reading (a FIFO's writer is not
/// released), then the file is opened and checked to be the one looked at.
bool OpenRegularFile(int at, const std::string& name, const std::string& shown, FileHandle* file,
                     FileIdentity* identity, std::uint32_t* permissions, Error* err) {
  const int entry = OpenTrusted(at, name, O_PATH, shown, err);
  if (entry < 0) return false;
  struct stat named;
  if (fstat(entry, &named) != 0) {
    *err = SystemError(errno);
    close(entry);
    return false;
  }
  if (!S_ISREG(named.st_mode)) {
    *err = S_ISDIR(named.st_mode) ? SystemError(EISDIR) : Error{Fault::kNotRegularFile};
    close(entry);
    return false;
  }
  // Reopened for reading through the entry that was looked at, never by its
  // name again. O_NONBLOCK: should it be a FIFO after all, open() does not
  // wait for a writer; on a regular file the flag does nothing.
  const std::string self = "/proc/self/fd/" + std::to_string(entry);
  int fd = open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    // No /proc: by the name once more, checked below to be the same file.
    fd = OpenTrusted(at, name, O_RDONLY | O_NONBLOCK, shown, err);
    if (fd < 0) {
      close(entry);
      return false;
    }
  } else if (fd < 0) {
    *err = SystemError(errno);
    close(entry);
    return false;
  }
  close(entry);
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

}  // namespace

bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::uint32_t* permissions, Error* err) {
  return OpenRegularFile(AT_FDCWD, path, path, file, identity, permissions, err);
}

bool OpenInputFileIn(const Folder& folder, const std::string& name, const std::string& path,
                     FileHandle* file, FileIdentity* identity, std::uint32_t* permissions,
                     Error* err) {
  // The name is one entry of the folder: no part of it is a folder to pass.
  if (name.find('/') != std::string::npos) {
    *err = SystemError(EINVAL);
    return false;
  }
  return OpenRegularFile(static_cast<int>(folder.handle), name, path, file, identity, permissions,
                         err);
}

bool TrustedOwner(FileHandle file, std::string* owner) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return false;
  *owner = OwnerName(st.st_uid);
  return IsTrustedOwner(st.st_uid);
}

bool OwnerOf(const std::string& path, std::string* owner, bool* trusted) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  *owner = OwnerName(st.st_uid);
  *trusted = IsTrustedOwner(st.st_uid);
  return true;
}

Placement WhoCouldHavePlaced(FileHandle file, const std::string& folder) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return Placement::kWritableByAll;
  if ((st.st_mode & S_IWOTH) != 0) return Placement::kWritableByAll;
  if (st.st_nlink > 1) return Placement::kSecondName;
  return lstat(folder.c_str(), &st) != 0 || OpenToAll(st) ? Placement::kOpenFolder
                                                          : Placement::kOwn;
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
  sync_file_range(static_cast<int>(file), static_cast<off64_t>(offset), static_cast<off64_t>(size),
                  SYNC_FILE_RANGE_WRITE);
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

bool SyncFolder(const Folder& folder, Error* err) {
  while (fsync(static_cast<int>(folder.handle)) != 0) {
    if (errno == EINTR) continue;
    // A file system that cannot flush a folder (some network ones) has no
    // more to give: the moves are as durable as it makes them.
    if (errno == EINVAL || errno == EROFS) return true;
    *err = SystemError(errno);
    return false;
  }
  return true;
}

std::size_t OpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
  return static_cast<std::size_t>(limit.rlim_cur);
}

unsigned UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

Error SystemError(int code) {
  Fault fault = Fault::kSystem;
  switch (code) {
    case EPIPE:
      fault = Fault::kBrokenPipe;
      break;
    case EISDIR:
      fault = Fault::kIsDirectory;
      break;
    case ENOTDIR:
      fault = Fault::kNotDirectory;
      break;
    case ENOENT:
      fault = Fault::kNoSuchFile;
      break;
    case EACCES:
    case EPERM:
      fault = Fault::kPermissionDenied;
      break;
    case ENOSPC:
      fault = Fault::kNoSpace;
      break;
#ifdef EDQUOT
    case EDQUOT:
      fault = Fault::kQuotaExceeded;
      break;
#endif
    case EROFS:
      fault = Fault::kReadOnlyFileSystem;
      break;
    case EIO:
      fault = Fault::kInputOutput;
      break;
    case ENAMETOOLONG:
      fault = Fault::kSystemNameTooLong;
      break;
    case EMLINK:
      fault = Fault::kTooManyLinks;
      break;
    case EFBIG:
      fault = Fault::kFileTooLarge;
      break;
    case EBUSY:
    case ETXTBSY:
      fault = Fault::kBusy;
      break;
    case EBADF:
      fault = Fault::kNotOpen;
      break;
    default:
      break;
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

bool OpenFolder(const std::string& path, Folder* folder, Error* err) {
  const int fd = OpenTrusted(AT_FDCWD, path, O_RDONLY | O_DIRECTORY, path, err);
  if (fd < 0) return false;
  folder->path = path;
  folder->handle = fd;
  return true;
}

void CloseFolder(Folder* folder) {
  if (folder->handle != NoFile) close(static_cast<int>(folder->handle));
  folder->handle = NoFile;
}

bool FolderIdentity(const Folder& folder, FileIdentity* identity) {
  struct stat st;
  if (fstat(static_cast<int>(folder.handle), &st) != 0) return false;
  *identity = IdentityOf(st);
  return true;
}

bool MakeFolderIn(const Folder& parent, const std::string& name, bool* created, Error* err) {
  // The owner's alone until MirrorFolderPermissions gives it its bits, so
  // that nobody opens it in between and lists what goes in later.
  *created = mkdirat(static_cast<int>(parent.handle), name.c_str(), 0700) == 0;
  if (*created || errno == EEXIST) return true;
  *err = SystemError(errno);
  return false;
}

bool OpenFolderIn(const Folder& parent, const std::string& name, const std::string& path,
                  Folder* folder, Error* err, FollowLinks links) {
  const int at = static_cast<int>(parent.handle);
  int fd;
  if (links == FollowLinks::kTrusted) {
    fd = OpenTrusted(at, name, O_RDONLY | O_DIRECTORY, path, err);
  } else {
    fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // A link, or anything else, where the listing saw a folder.
      *err = errno == ELOOP || errno == ENOTDIR || errno == ENOENT
                 ? Error{Fault::kListedFolderChanged}
                 : SystemError(errno);
    }
  }
  if (fd < 0) return false;
  folder->path = path;
  folder->handle = fd;
  return true;
}

bool ListFolder(const Folder& folder, bool (*wanted)(const std::string& name),
                std::vector<FolderEntry>* entries, Error* err) {
  entries->clear();
  // The listing reads through a descriptor of its own, at its own offset.
  const int at = static_cast<int>(folder.handle);
  const int listed = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
  if (!dir) {
    *err = SystemError(errno);
    if (listed >= 0) close(listed);
    return false;
  }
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
      type = S_ISDIR(st.st_mode)   ? DT_DIR
             : S_ISREG(st.st_mode) ? DT_REG
             : S_ISLNK(st.st_mode) ? DT_LNK
                                   : DT_UNKNOWN;
    }
    entry.is_folder = type == DT_DIR;
    entry.is_file = type == DT_REG;
    if (type == DT_LNK && !entry.hidden && wanted(entry.name) &&
        fstatat(at, found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // A link counts as the file it leads to, when it may be followed; a
      // link to a folder is neither.
      if (!IsTrustedOwner(st.st_uid)) {
        entry.untrusted_link = true;
        entry.owner = OwnerName(st.st_uid);
      } else {
        entry.is_file = fstatat(at, found->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
      }
    }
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
  entry->is_folder = S_ISDIR(st.st_mode);
  entry->is_file = S_ISREG(st.st_mode);
  // By the bits alone, whoever runs the program: even root should not
  // overwrite what its owner has marked as not to be written. A link has
  // no bits of its own that mean anything, and is simply replaced.
  entry->read_only = S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  // The permission bits only: set-user-ID and the like are not for a text to inherit.
  entry->attributes = S_ISREG(st.st_mode) ? st.st_mode & 0777 : 0;
  entry->owned_by_user = st.st_uid == RunningUser();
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

bool CreateTempFile(const Folder& folder, FileHandle* file, std::string* temp_name, Error* err) {
#if defined(O_TMPFILE)
  // A file with no name: should the run be killed outright, it goes with the
  // process. It is given a name only for the move (MoveTempOver), which
  // links it through /proc; without /proc, or where the file system has no
  // such files, it is a named file as on other systems.
  static const bool can_link = access("/proc/self/fd", X_OK) == 0;
  if (can_link) {
    const int fd =
        openat(static_cast<int>(folder.handle), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *file = fd;
      temp_name->clear();
      return true;
    }
    // EOPNOTSUPP, EISDIR or EINVAL: this file system or kernel cannot; any
    // other failure the named file meets as well, and reports.
  }
#endif
  return CreateNamedTemp(folder, file, temp_name, err);
}

std::uint64_t TempNameSeed() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20);
}

namespace {

/// The start of a process, from the 22nd field of /proc/PID/stat; false
/// when there is no such process. The second field, the command's name in
/// parentheses, may hold spaces and parentheses itself: count from the last ')'.
bool ProcessStart(const std::string& process, std::uint64_t* started, bool* gone) {
  *gone = false;
  const int fd = open(("/proc/" + process + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *gone = errno == ENOENT;
    return false;
  }
  char text[1024];
  const ssize_t size = read(fd, text, sizeof text - 1);
  close(fd);
  if (size <= 0) return false;
  const std::string_view stat(text, static_cast<std::size_t>(size));
  std::size_t at = stat.rfind(')');
  if (at == std::string_view::npos) return false;
  // Fields 3 to 21 come before it.
  for (int field = 2; field < 22; ++field) {
    at = stat.find(' ', at + 1);
    if (at == std::string_view::npos) return false;
  }
  *started = std::strtoull(text + at + 1, nullptr, 10) & TempStartedMask;
  return true;
}

/// The file's text, up to 256 bytes; empty when it cannot be read.
std::string SmallFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[256];
  const ssize_t size = read(fd, text, sizeof text);
  close(fd);
  return size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

TempMaker ThisRun() {
  static const TempMaker run = [] {
    TempMaker maker;
    maker.process = static_cast<std::uint64_t>(getpid());
    bool gone;
    // Without /proc, the start and the boot stay 0, which RunHasEnded reads
    // as "cannot be told".
    if (!ProcessStart("self", &maker.started, &gone)) maker.started = 0;
    const std::string boot = SmallFile("/proc/sys/kernel/random/boot_id");
    maker.boot = boot.empty() ? 0 : NameDigest(boot);
    // The machine, and the set of process numbers this process lives in: a
    // container sharing the folder numbers its processes apart.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    char space[64] = {};
    const ssize_t size = readlink("/proc/self/ns/pid", space, sizeof space - 1);
    maker.host = NameDigest(std::string(host) + '\n' +
                            (size > 0 ? std::string(space, static_cast<std::size_t>(size)) : ""));
    return maker;
  }();
  return run;
}

bool RunHasEnded(const TempMaker& maker) {
  const TempMaker here = ThisRun();
  // Another machine's runs cannot be looked at from here.
  if (maker.host != here.host || here.boot == 0 || maker.boot == 0 || here.started == 0)
    return false;
  if (maker.boot != here.boot) return true;
  std::uint64_t started;
  bool gone;
  if (!ProcessStart(std::to_string(maker.process), &started, &gone)) return gone;
  return started != maker.started;
}

void RemoveLeftoverTemps(const Folder& folder) {
  if (!FirstLookThisRun(folder)) return;
  const int at = static_cast<int>(folder.handle);
  const int listed = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
  if (!dir) {
    if (listed >= 0) close(listed);
    return;
  }
  while (const struct dirent* found = readdir(dir)) {
    TempMaker maker;
    struct stat st;
    if (found->d_name[0] != '.' || !ReadTempName(found->d_name, &maker)) continue;
    // Only the user's own files: another user's are theirs to deal with.
    if (fstatat(at, found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != RunningUser()) {
      continue;
    }
    if (RunHasEnded(maker)) unlinkat(at, found->d_name, 0);
  }
  closedir(dir);
}

bool CopyAttributes(FileHandle file, const Entry& earlier, std::uint32_t input_permissions,
                    Error* err) {
  // The earlier output's bits, no wider than the input's (the owner's read
  // and write aside), and never the execute bits: a text is not a program.
  const mode_t mode =
      static_cast<mode_t>(earlier.attributes & (input_permissions | S_IRUSR | S_IWUSR) & 0666);
  if (fchmod(static_cast<int>(file), mode) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

namespace {

/// Takes away an access list, and a folder's default one, leaving the bits
/// alone to say who may do what. Where the file system has none, so much
/// the better.
bool RemoveAccessLists(int fd, bool folder, Error* err) {
  for (const char* list : {"system.posix_acl_access", "system.posix_acl_default"}) {
    if (!folder && std::strcmp(list, "system.posix_acl_default") == 0) continue;
    if (fremovexattr(fd, list) != 0 && errno != ENODATA && errno != ENOTSUP &&
        errno != EOPNOTSUPP) {
      *err = SystemError(errno);
      return false;
    }
  }
  return true;
}

mode_t umask_read = 022;
bool umask_known = false;

/// The umask, as ReadUmaskOnce read it.
mode_t Umask() {
  if (!umask_known) ReadUmaskOnce();
  return umask_read;
}

}  // namespace

void ReadUmaskOnce() {
  if (umask_known) return;
  umask_known = true;
  // Linux shows it without touching it; elsewhere it can only be read by
  // setting it, which is safe here alone, before any thread is started.
  const std::string status = [] {
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string text(4096, '\0');
    const ssize_t size = read(fd, text.data(), text.size());
    close(fd);
    return size > 0 ? text.substr(0, static_cast<std::size_t>(size)) : std::string();
  }();
  const std::size_t at = status.find("\nUmask:");
  if (at != std::string::npos) {
    umask_read = static_cast<mode_t>(std::strtoul(status.c_str() + at + 8, nullptr, 8) & 0777);
    return;
  }
  umask_read = umask(0);
  umask(umask_read);
}

/// `mode` with its group's bits no wider than everyone's: for a file or
/// folder whose group is not the one it stands for, whose members are
/// nobody in particular.
mode_t GroupNoWiderThanOthers(mode_t mode) {
  return (mode & ~static_cast<mode_t>(070)) | (mode & 070 & ((mode & 07) << 3));
}

bool LimitToInput(FileHandle copy, FileHandle input, const std::string& input_folder,
                  const Folder& output_folder, Error* err) {
  struct stat made, from, into, held;
  if (fstat(static_cast<int>(copy), &made) != 0 || fstat(static_cast<int>(input), &from) != 0 ||
      fstat(static_cast<int>(output_folder.handle), &into) != 0) {
    *err = SystemError(errno);
    return false;
  }
  if (!RemoveAccessLists(static_cast<int>(copy), false, err)) return false;
  mode_t mode = made.st_mode & 07777;
  if (made.st_gid != from.st_gid) mode = GroupNoWiderThanOthers(mode);
  // In a folder another user made, nothing but the input's own bits keep
  // them out: what its folder kept them from, the copy keeps them from too.
  if (into.st_uid != RunningUser() && stat(input_folder.c_str(), &held) == 0) {
    if ((held.st_mode & S_IXOTH) == 0) mode &= ~static_cast<mode_t>(07);
    if ((held.st_mode & S_IXGRP) == 0 || held.st_gid != made.st_gid) {
      mode = GroupNoWiderThanOthers(mode);
    }
  }
  if (mode != (made.st_mode & 07777) && fchmod(static_cast<int>(copy), mode) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

bool MirrorFolderPermissions(const Folder& made, const Folder& base, const std::string& mirrored,
                             Error* err) {
  struct stat stands_for, now;
  const int fd = static_cast<int>(made.handle);
  // A folder that cannot be looked at gives what any new folder gets.
  const bool known = fstatat(static_cast<int>(base.handle), mirrored.c_str(), &stands_for, 0) == 0;
  const mode_t bits = known ? stands_for.st_mode & 0777 : 0777;
  if (fstat(fd, &now) != 0 || !RemoveAccessLists(fd, true, err)) {
    if (err->fault == Fault::kNone) *err = SystemError(errno);
    return false;
  }
  // The set-group-ID bit the folder above gave it stays: it is how a team
  // folder keeps its group.
  mode_t mode = ((bits | S_IRWXU) & ~Umask()) | (now.st_mode & S_ISGID);
  if (!known || now.st_gid != stands_for.st_gid) mode = GroupNoWiderThanOthers(mode);
  if (fchmod(fd, mode) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

bool GiveNewPermissions(FileHandle file, std::uint32_t input_permissions, Error* err) {
  const mode_t mode =
      static_cast<mode_t>((input_permissions | S_IRUSR | S_IWUSR) & 0666 & ~Umask());
  if (fchmod(static_cast<int>(file), mode) != 0) {
    *err = SystemError(errno);
    return false;
  }
  return true;
}

bool MoveTempOver(const Folder& folder, FileHandle temp_file, const std::string& temp_name,
                  const std::string& name, Error* err) {
  const int at = static_cast<int>(folder.handle);
  std::string linked = temp_name;
  if (linked.empty()) {
    // A file with no name cannot be renamed, and linkat() never replaces
    // what stands at a name: it is linked under a temporary name, which is
    // then moved over the output at once.
    bool taken = true;
    for (int attempt = 0; taken && attempt < 100; ++attempt) {
      linked = TempName(ThisRun(), static_cast<std::uint32_t>(TempNameSeed() + attempt * 7919));
      const std::string self = "/proc/self/fd/" + std::to_string(temp_file);
      taken = linkat(AT_FDCWD, self.c_str(), at, linked.c_str(), AT_SYMLINK_FOLLOW) != 0;
      if (taken && errno != EEXIST) {
        *err = SystemError(errno);
        return false;
      }
    }
    if (taken) {
      *err = Error{Fault::kNoTemporaryName};
      return false;
    }
  }
  if (renameat(at, linked.c_str(), at, name.c_str()) != 0) {
    *err = SystemError(errno);
    if (temp_name.empty()) unlinkat(at, linked.c_str(), 0);
    return false;
  }
  return true;
}

void RemoveTemp(const Folder& folder, FileHandle, const std::string& temp_name) {
  if (!temp_name.empty()) unlinkat(static_cast<int>(folder.handle), temp_name.c_str(), 0);
}
