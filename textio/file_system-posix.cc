/*
 * Implements the file services over POSIX descriptors, with the int descriptor stored in a
 * FileHandle and strerror's text for errno written to err on failure. An input is opened, checked
 * as a regular file with fstat on that same descriptor, and remembered by device and inode, so
 * that PathIsFile can later tell whether a name still leads to it. Outputs are created directly,
 * or under a temporary name made with O_EXCL in the target's directory and then moved over the
 * target with rename.
 */
#include "textio/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SystemMessage(int error_number) { return std::strerror(error_number); }

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::string* err) {
  // O_NONBLOCK keeps open() from waiting for a writer when the name is a FIFO;
  // the file is refused below anyway, and on a regular file the flag does nothing.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = SystemMessage(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *err = SystemMessage(errno);
    close(fd);
    return false;
  }
  // The check is made on the opened descriptor, not the name, so what was checked is what is read;
  // a directory gets EISDIR's text, anything else a fixed text.
  if (!S_ISREG(st.st_mode)) {
    *err = S_ISDIR(st.st_mode) ? SystemMessage(EISDIR) : "not a regular file";
    close(fd);
    return false;
  }
  *identity = IdentityOf(st);
  *file = fd;
  return true;
}

bool CreateOutputFile(const std::string& path, FileHandle* file, std::string* err) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = SystemMessage(errno);
    return false;
  }
  *file = fd;
  return true;
}

bool CreateTempFile(const std::string& directory, FileHandle* file, std::string* temp_path,
                    std::string* err) {
  static unsigned counter = 0;
  // The seed mixes the time with the process id, and each attempt adds 7919 times a counter kept
  // across calls; only the low 24 bits reach the name, at most six hex digits.
  const unsigned long seed = static_cast<unsigned long>(std::time(nullptr)) ^
                             (static_cast<unsigned long>(getpid()) << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "/.paraindent-%ld-%lx.tmp", static_cast<long>(getpid()),
                  (seed + counter++ * 7919UL) & 0xffffffUL);
    std::string path = directory + name;
    // O_EXCL: a name some other run holds is never shared. Mode 0666 lets the
    // umask decide, as for any new file the user makes.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *file = fd;
      *temp_path = path;
      return true;
    }
    // Only a taken name moves on to another attempt; any other error ends the search.
    if (errno != EEXIST) {
      *err = SystemMessage(errno);
      return false;
    }
  }
  *err = "cannot find a free temporary name";
  return false;
}

std::int64_t ReadFileBytes(FileHandle file, void* bytes, std::size_t size, std::string* err) {
  for (;;) {
    ssize_t got = read(static_cast<int>(file), bytes, size);
    // A read interrupted by a signal is retried; a count below size is returned as it is.
    if (got >= 0) return got;
    if (errno != EINTR) {
      *err = SystemMessage(errno);
      return -1;
    }
  }
}

bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, std::string* err) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t done = write(static_cast<int>(file), at, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      *err = SystemMessage(errno);
      return false;
    }
    // write may take fewer bytes than asked, so the rest follows from where it stopped.
    at += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool CloseFile(FileHandle file, std::string* err) {
  if (close(static_cast<int>(file)) != 0) {
    *err = SystemMessage(errno);
    return false;
  }
  return true;
}

bool MakeDirectory(const std::string& path, bool* created, std::string* err) {
  *created = mkdir(path.c_str(), 0777) == 0;
  if (*created) return true;
  int error_number = errno;
  struct stat st;
  // EEXIST alone does not prove a directory: a file of another kind there reports ENOTDIR's text
  // instead.
  if (error_number == EEXIST && stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    error_number = ENOTDIR;
  }
  *err = SystemMessage(error_number);
  return false;
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string* err) {
  if (rename(from.c_str(), to.c_str()) != 0) {
    *err = SystemMessage(errno);
    return false;
  }
  return true;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

void RemoveEmptyFolder(const std::string& path) { rmdir(path.c_str()); }

bool PathIsFile(const std::string& path, const FileIdentity& identity) {
  struct stat st;
  // lstat describes a link itself, so a link to the file does not match its identity.
  if (lstat(path.c_str(), &st) != 0) return false;
  FileIdentity found = IdentityOf(st);
  return found.device == identity.device && found.file == identity.file;
}
