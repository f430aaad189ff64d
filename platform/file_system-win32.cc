#include "platform/file_system.h"

#include "platform/file_system-win32.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <string_view>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include "platform/wide-win32.h"

// Names are UTF-8 inside the program and go to the wide calls as UTF-16, so
// that every name Windows can hold is reached, whatever the ANSI code page.

bool MarkRemovedWhenClosed(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(remove)};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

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

/// The folder's full path as the system names it now, every link along it
/// resolved, after the long-path form's \\?\: C:\... or UNC\server\share\....
bool FinalPathOf(const Folder& folder, std::wstring* path) {
  HANDLE handle = AsHandle(folder.handle);
  std::wstring final_path(32768, L'\0');
  DWORD size = GetFinalPathNameByHandleW(
      handle, final_path.data(), static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
  if (size > 0 && size < final_path.size()) {
    final_path.resize(size);
    if (final_path.compare(0, 4, L"\\\\?\\") == 0) final_path.erase(0, 4);
    *path = final_path;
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
  *path = root + on_volume;
  return true;
}

/// Clears the mark that removes the file when it is closed, and says whether
/// the file now stays when closed: it does too when the mark could not be
/// cleared since it was never made.
bool KeepWhenClosed(HANDLE file) {
  if (MarkRemovedWhenClosed(file, false)) return true;
  const DWORD code = GetLastError();
  FILE_STANDARD_INFO standard;
  if (GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) &&
      !standard.DeletePending) {
    return true;
  }
  SetLastError(code);
  return false;
}

// Windows reports a file that a virus scanner or an indexer holds open for a
// moment as in use; such a move is tried again for about a second.
bool IsPassingLock(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == ERROR_LOCK_VIOLATION;
}

// Owners. A link, or a settings file, steers the run only when the user
// could have made it: another user who can write to a shared folder must
// not point a run at the user's files, nor choose its settings.

/// The account running the program, and the owner its new files are given
/// (the Administrators group, for an administrator's elevated run); null
/// where the token cannot be read. Filled once, before any other thread
/// (the console's) could ask.
struct RunningAccount {
  alignas(TOKEN_USER) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  alignas(TOKEN_OWNER) unsigned char owner[sizeof(TOKEN_OWNER) + SECURITY_MAX_SID_SIZE] = {};
  PSID user_sid = nullptr;
  PSID owner_sid = nullptr;
};

const RunningAccount& Running() {
  static RunningAccount account;
  static const bool read = [] {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size;
    if (GetTokenInformation(token, TokenUser, account.user, sizeof account.user, &size))
      account.user_sid = reinterpret_cast<TOKEN_USER*>(account.user)->User.Sid;
    if (GetTokenInformation(token, TokenOwner, account.owner, sizeof account.owner, &size))
      account.owner_sid = reinterpret_cast<TOKEN_OWNER*>(account.owner)->Owner;
    CloseHandle(token);
    return true;
  }();
  (void)read;
  return account;
}

/// An owner as messages name one: the account's name, with its domain or
/// machine, or its SID where it has no name that can be looked up.
std::string OwnerName(PSID owner) {
  WCHAR account[256], domain[256];
  DWORD account_size = 256, domain_size = 256;
  SID_NAME_USE use;
  if (LookupAccountSidW(nullptr, owner, account, &account_size, domain, &domain_size, &use))
    return domain[0] ? Narrow(domain) + "\\" + Narrow(account) : Narrow(account);
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(owner, &text)) return "?";
  std::string name = Narrow(text);
  LocalFree(text);
  return name;
}

/// The owner of the open file or link: whether it is trusted
/// (IsTrustedOwnerSid), whether it is the user's own as this run's own
/// files are, and, when it is not trusted, its name for messages. False,
/// with the system's error, when it cannot be read.
bool ReadOwner(HANDLE file, bool* trusted, bool* users_own, std::string* name) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD code = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                     nullptr, nullptr, nullptr, &descriptor);
  if (code != ERROR_SUCCESS) {
    SetLastError(code);
    return false;
  }
  const RunningAccount& running = Running();
  *trusted = IsTrustedOwnerSid(owner);
  if (users_own) {
    *users_own = owner && ((running.user_sid && EqualSid(owner, running.user_sid)) ||
                           (running.owner_sid && EqualSid(owner, running.owner_sid)));
  }
  if (name && !*trusted) *name = owner ? OwnerName(owner) : "?";
  LocalFree(descriptor);
  return true;
}

// Links. Win32 opens by path alone, and follows every link on the way. So a
// name is walked one part at a time, each entry opened itself (a link not
// followed) and held open, without delete sharing, until the walk ends: no
// part already walked can be renamed, removed or replaced meanwhile. A link
// is followed only when its owner is trusted, by what it reads, read from the
// very entry whose owner was looked at; what it leads to is walked in turn.

/// What a walk opens at its end, and how.
struct Wanted {
  DWORD access;
  DWORD share;
  DWORD flags;
};

/// A file to read: shared with everyone, as any reader shares it.
constexpr Wanted InputWanted{GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             FILE_FLAG_SEQUENTIAL_SCAN};
/// A folder to hold: without delete sharing, so that while the run holds it
/// nobody can rename or remove it (OpenFolder).
constexpr Wanted FolderWanted{FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, 0};
/// An entry on the way, only looked at and held.
constexpr Wanted StepWanted{0, FILE_SHARE_READ | FILE_SHARE_WRITE, 0};

/// Handles a walk holds until it ends.
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    for (HANDLE handle : handles_) CloseHandle(handle);
  }
  void Add(HANDLE handle) { handles_.push_back(handle); }

 private:
  std::vector<HANDLE> handles_;
};

/// Opens the entry at `path` itself, as `wanted`: a link there is opened,
/// not followed. With the right to read its owner where that is granted.
HANDLE OpenItself(const std::wstring& path, const Wanted& wanted) {
  const DWORD flags = wanted.flags | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
  HANDLE handle = CreateFileW(path.c_str(), wanted.access | FILE_READ_ATTRIBUTES | READ_CONTROL,
                              wanted.share, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = CreateFileW(path.c_str(), wanted.access | FILE_READ_ATTRIBUTES, wanted.share, nullptr,
                         OPEN_EXISTING, flags, nullptr);
  }
  return handle;
}

/// A symbolic link or a junction: a name that leads elsewhere. Other
/// reparse points (a cloud file, a deduplicated one) are the file itself,
/// which its file system's filter serves.
bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

/// What the open entry is.
enum class Reparse { kNone, kLink, kOther };

bool ReparseOf(HANDLE entry, Reparse* kind, DWORD* attributes) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  *attributes = tag.FileAttributes;
  *kind = !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Reparse::kNone
          : IsLinkTag(tag.ReparseTag)                          ? Reparse::kLink
                                                               : Reparse::kOther;
  return true;
}

/// What the link open as `link` leads to, read from it.
bool ReadLink(HANDLE link, std::wstring* target, bool* relative) {
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                       static_cast<DWORD>(data.size()), &size, nullptr)) {
    return false;
  }
  if (!ReadLinkData(data.data(), size, target, relative)) {
    SetLastError(ERROR_INVALID_REPARSE_DATA);
    return false;
  }
  return true;
}

bool IsLongForm(const std::wstring& path) { return path.compare(0, 4, L"\\\\?\\") == 0; }

/// The root and the first `count` parts in the long-path form, which has no
/// length limit and in which Windows resolves nothing by name: what a walk
/// opens. A root alone keeps its separator (C:\, not the volume C:).
std::wstring LongPath(const std::wstring& root, const std::vector<std::wstring>& parts,
                      std::size_t count) {
  std::wstring path = IsLongForm(root)                   ? root
                      : root.compare(0, 2, L"\\\\") == 0 ? L"\\\\?\\UNC" + root.substr(1)
                                                         : L"\\\\?\\" + root;
  path += L'\\';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += L'\\';
    path += parts[i];
  }
  return path;
}

/// The same as messages name it.
std::string ShownPath(const std::wstring& root, const std::vector<std::wstring>& parts,
                      std::size_t count) {
  std::wstring path = root;
  for (std::size_t i = 0; i < count; ++i) path += L"\\" + parts[i];
  if (count == 0) path += L'\\';
  return Narrow(path.c_str());
}

/// The full path Windows makes of `name`, as an ordinary name is read.
bool FullPathOf(const std::wstring& name, std::wstring* full) {
  DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  full->assign(size, L'\0');
  size = GetFullPathNameW(name.c_str(), size, full->data(), nullptr);
  if (size == 0 || size >= full->size()) return false;
  full->resize(size);
  return true;
}

/// Whether the system's error says that nothing stands at a name: a file, a
/// folder on the way, a drive or a share missing.
bool IsNotFound(DWORD code) {
  return SystemError(static_cast<int>(code)).fault == Fault::kNoSuchFile;
}

/// A step still to walk: a part of a name, and how messages name the entry
/// it reaches.
struct Step {
  std::wstring name;
  std::string shown;
  bool from_link;  // a link's text gave it
};

/// The most links one name may lead through, as Windows allows.
constexpr int MostLinks = 63;

/// Walks from `root` and the parts `done`, already walked, through `parts`
/// (the next one last; "." and ".." are taken as Windows takes them in a
/// name, by the name alone), each entry held in `held`. Returns the last
/// entry, no link, open as `wanted`, and where it stands in `path`; or
/// INVALID_HANDLE_VALUE with `err` set. `root_from_link`: a link named the root.
HANDLE Walk(std::wstring root, std::vector<std::wstring> done, std::vector<Step> parts,
            bool root_from_link, const Wanted& wanted, Held* held, std::wstring* path, Error* err) {
  int links = 0;
  // Whether a link's text gave the step just taken, and the root: what is
  // missing then is what a link leads to, be it the entry the link names or
  // its drive or share (the error for a part right below a root that is
  // there says that file is not found).
  bool from_link = false;
  const auto missing = [&](DWORD code) {
    const bool led_by_link =
        from_link || (root_from_link && done.empty() && code != ERROR_FILE_NOT_FOUND);
    return led_by_link && IsNotFound(code) ? Error{Fault::kLinkLeadsNowhere}
                                           : SystemError(static_cast<int>(code));
  };
  for (;;) {
    if (parts.empty()) {
      // The walk ends at a root, or at a folder already walked: a link led
      // there (to a drive since removed, say), or the name ends in "..".
      *path = LongPath(root, done, done.size());
      HANDLE handle = OpenItself(*path, wanted);
      if (handle == INVALID_HANDLE_VALUE) *err = missing(GetLastError());
      return handle;
    }
    const Step part = std::move(parts.back());
    parts.pop_back();
    from_link = part.from_link;
    if (part.name.empty() || part.name == L".") continue;
    if (part.name == L"..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    const bool last = parts.empty();
    done.push_back(part.name);
    const std::wstring next = LongPath(root, done, done.size());
    done.pop_back();
    HANDLE entry = OpenItself(next, last ? wanted : StepWanted);
    if (entry == INVALID_HANDLE_VALUE) {
      *err = missing(GetLastError());
      return INVALID_HANDLE_VALUE;
    }
    Reparse kind;
    DWORD attributes;
    if (!ReparseOf(entry, &kind, &attributes)) {
      *err = LastError();
      CloseHandle(entry);
      return INVALID_HANDLE_VALUE;
    }
    if (kind != Reparse::kLink) {
      if (last) {
        *path = next;
        return entry;
      }
      held->Add(entry);
      done.push_back(part.name);
      continue;
    }
    // `entry` is the link itself.
    bool trusted = false;
    std::string owner;
    std::wstring target;
    bool relative = false;
    if (!ReadOwner(entry, &trusted, nullptr, &owner) ||
        (trusted && !ReadLink(entry, &target, &relative))) {
      *err = LastError();
      CloseHandle(entry);
      return INVALID_HANDLE_VALUE;
    }
    if (!trusted) {
      CloseHandle(entry);
      *err = Error(Fault::kUntrustedLink, {part.shown, owner});
      return INVALID_HANDLE_VALUE;
    }
    if (++links > MostLinks) {
      CloseHandle(entry);
      *err = Error{Fault::kLinkLoops};
      return INVALID_HANDLE_VALUE;
    }
    // The link stays as it was read while what it names is walked.
    held->Add(entry);
    std::vector<std::wstring> target_parts;
    if (relative) {
      // From the link's folder; ".." in it is taken by the name, as Windows
      // takes it in a relative link.
      for (std::size_t begin = 0; begin <= target.size();) {
        std::size_t end = target.find(L'\\', begin);
        if (end == std::wstring::npos) end = target.size();
        target_parts.push_back(target.substr(begin, end - begin));
        begin = end + 1;
      }
    } else {
      std::wstring target_root;
      if (!SplitFullPath(target, &target_root, &target_parts)) {
        *err = SystemError(ERROR_INVALID_REPARSE_DATA);
        return INVALID_HANDLE_VALUE;
      }
      root = target_root;
      root_from_link = true;
      done.clear();
    }
    from_link = true;
    // What the link leads to is named, in messages, as the link reads.
    std::string shown = relative ? ShownPath(root, done, done.size()) : Narrow(root.c_str());
    std::vector<Step> pushed;
    for (const std::wstring& name : target_parts) {
      shown += '\\';
      shown += Narrow(name.c_str());
      pushed.push_back(Step{name, shown, true});
    }
    parts.insert(parts.end(), pushed.rbegin(), pushed.rend());
  }
}

/// Whether `name` has no root: neither a drive nor a separator at its start.
bool IsRelativeName(const std::wstring& name) {
  return !(!name.empty() && (name[0] == L'\\' || name[0] == L'/')) &&
         !(name.size() >= 2 && name[1] == L':');
}

bool SamePart(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

/// Opens `path`, whose name in messages is `shown`, as `wanted`, walking it
/// from its root (Walk), the current folder's parts too for a relative name:
/// Windows reads the current folder's path again at every relative name.
/// `opened` is where the entry stands.
HANDLE OpenTrusted(const std::string& path, const std::string& shown, const Wanted& wanted,
                   Held* held, std::wstring* opened, Error* err) {
  const std::wstring name = Wide(path);
  std::wstring full, root;
  std::vector<std::wstring> parts;
  if (!FullPathOf(name, &full)) {
    *err = LastError();
    return INVALID_HANDLE_VALUE;
  }
  if (!SplitFullPath(full, &root, &parts)) {
    // A device (\\.\NUL): no folder and no link on the way; the caller
    // tells what it is.
    *opened = full;
    HANDLE handle = CreateFileW(full.c_str(), wanted.access, wanted.share, nullptr, OPEN_EXISTING,
                                wanted.flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) *err = LastError();
    return handle;
  }
  // Messages name the last part as `shown`; the others the user wrote, as
  // far as the user wrote them; those of the current folder, in full.
  std::size_t first_own = 0;
  std::wstring current, current_root;
  std::vector<std::wstring> current_parts;
  if (IsRelativeName(name) && FullPathOf(L".", &current) &&
      SplitFullPath(current, &current_root, &current_parts) && SamePart(current_root, root) &&
      current_parts.size() <= parts.size() &&
      std::equal(current_parts.begin(), current_parts.end(), parts.begin(), SamePart)) {
    first_own = current_parts.size();
  }
  std::vector<Step> stack;
  for (std::size_t i = parts.size(); i-- > 0;) {
    std::string part_shown;
    if (i + 1 == parts.size()) {
      part_shown = shown;
    } else if (i >= first_own) {
      for (std::size_t j = first_own; j <= i; ++j) {
        if (j > first_own) part_shown += '\\';
        part_shown += Narrow(parts[j].c_str());
      }
    } else {
      part_shown = ShownPath(root, parts, i + 1);
    }
    stack.push_back(Step{parts[i], part_shown, false});
  }
  return Walk(root, {}, std::move(stack), false, wanted, held, opened, err);
}

}  // namespace

bool ReadLinkData(const void* data, std::size_t size, std::wstring* target, bool* relative) {
  // REPARSE_DATA_BUFFER (ntifs.h, which user-mode headers lack): the tag,
  // the data's length, then for a symbolic link the names' offsets and
  // lengths in bytes, its flags and the names; for a junction the same
  // without the flags.
  const auto* bytes = static_cast<const unsigned char*>(data);
  const auto u16 = [bytes](std::size_t at) {
    return static_cast<std::size_t>(bytes[at] | bytes[at + 1] << 8);
  };
  const auto u32 = [&u16](std::size_t at) {
    return static_cast<DWORD>(u16(at) | u16(at + 2) << 16);
  };
  if (size < 8) return false;
  size = std::min(size, 8 + u16(4));
  std::size_t names;
  if (u32(0) == IO_REPARSE_TAG_SYMLINK && size >= 20) {
    names = 20;
    *relative = (u32(16) & 1) != 0;  // SYMLINK_FLAG_RELATIVE
  } else if (u32(0) == IO_REPARSE_TAG_MOUNT_POINT && size >= 16) {
    names = 16;
    *relative = false;
  } else {
    return false;
  }
  // The substitute name, which the system follows; the print name is for show.
  const std::size_t offset = u16(8), length = u16(10);
  if (length == 0 || length % 2 != 0 || names + offset + length > size) return false;
  std::wstring name(length / 2, L'\0');
  for (std::size_t i = 0; i < name.size(); ++i) {
    name[i] = static_cast<wchar_t>(u16(names + offset + 2 * i));
  }
  if (*relative) {
    *target = name;
    return true;
  }
  // An absolute one is a name in the system's own form: \??\ and a drive's
  // path, \??\UNC\ and a share's, or \??\ and a volume's name.
  if (name.compare(0, 4, L"\\??\\") != 0) return false;
  name.erase(0, 4);
  if (name.compare(0, 4, L"UNC\\") == 0) {
    *target = L"\\\\" + name.substr(4);
  } else if (name.size() >= 2 && name[1] == L':') {
    *target = name;
  } else {
    *target = L"\\\\?\\" + name;
  }
  return true;
}

bool SplitFullPath(const std::wstring& path, std::wstring* root, std::vector<std::wstring>* parts) {
  const auto is_drive = [](const std::wstring& name) {
    return name.size() >= 2 && name[1] == L':' && std::iswalpha(name[0]) &&
           (name.size() == 2 || name[2] == L'\\');
  };
  std::wstring name = path, rest;
  if (IsLongForm(name)) {
    name.erase(0, 4);
    if (name.compare(0, 4, L"UNC\\") == 0) name = L"\\\\" + name.substr(4);
  }
  if (is_drive(name)) {
    *root = name.substr(0, 2);
    rest = name.substr(2);
  } else if (name.size() > 2 && name.compare(0, 2, L"\\\\") == 0 && name[2] != L'.' &&
             name[2] != L'?') {
    // \\server\share
    const std::size_t server_end = name.find(L'\\', 2);
    if (server_end == std::wstring::npos || server_end == 2) return false;
    const std::size_t share_end = std::min(name.find(L'\\', server_end + 1), name.size());
    if (share_end == server_end + 1) return false;
    *root = name.substr(0, share_end);
    rest = name.substr(share_end);
  } else if (IsLongForm(path) && !name.empty() && name[0] != L'\\') {
    // A volume by its name: \\?\Volume{...}.
    const std::size_t end = std::min(name.find(L'\\'), name.size());
    *root = L"\\\\?\\" + name.substr(0, end);
    rest = name.substr(end);
  } else {
    return false;
  }
  parts->clear();
  for (std::size_t begin = 0; begin < rest.size();) {
    std::size_t end = rest.find(L'\\', begin);
    if (end == std::wstring::npos) end = rest.size();
    if (end > begin) parts->push_back(rest.substr(begin, end - begin));
    begin = end + 1;
  }
  return true;
}

EntryKind KindOf(DWORD attributes, DWORD tag) {
  // The Linux subsystem's FIFOs, sockets and devices, which its own
  // headers name; older SDK headers lack some of them.
  constexpr DWORD SpecialFileTags[] = {0x80000023,   // IO_REPARSE_TAG_AF_UNIX
                                       0x80000024,   // IO_REPARSE_TAG_LX_FIFO
                                       0x80000025,   // IO_REPARSE_TAG_LX_CHR
                                       0x80000026};  // IO_REPARSE_TAG_LX_BLK
  const bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (reparse && IsLinkTag(tag)) return EntryKind::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::kOther;
  if (reparse && (IsReparseTagNameSurrogate(tag) ||
                  std::find(std::begin(SpecialFileTags), std::end(SpecialFileTags), tag) !=
                      std::end(SpecialFileTags))) {
    return EntryKind::kOther;
  }
  return EntryKind::kFile;
}

bool IsTrustedOwnerSid(PSID owner) {
  if (!owner || !IsValidSid(owner)) return false;
  const PSID user = Running().user_sid;
  return (user && EqualSid(owner, user)) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(owner, WinLocalSystemSid);
}

namespace {

/// The entry a walk ended at, opened itself as `wanted`, made ready for use:
/// a reparse point that is no link (a cloud file, a deduplicated one) is
/// opened again through its file system's filter, which serves its
/// contents, and must still be the same file.
HANDLE ThroughFilter(HANDLE entry, const std::wstring& path, const Wanted& wanted, Error* err) {
  Reparse kind;
  DWORD attributes;
  if (!ReparseOf(entry, &kind, &attributes)) {
    *err = LastError();
    CloseHandle(entry);
    return INVALID_HANDLE_VALUE;
  }
  if (kind != Reparse::kOther) return entry;
  HANDLE served = CreateFileW(path.c_str(), wanted.access, wanted.share, nullptr, OPEN_EXISTING,
                              wanted.flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  FileIdentity before, after;
  const bool same = served != INVALID_HANDLE_VALUE && IdentityOf(entry, &before) &&
                    IdentityOf(served, &after) && before == after;
  if (!same)
    *err = served == INVALID_HANDLE_VALUE ? LastError() : Error{Fault::kReplacedWhileOpening};
  CloseHandle(entry);
  if (!same && served != INVALID_HANDLE_VALUE) CloseHandle(served);
  return same ? served : INVALID_HANDLE_VALUE;
}

/// The input a walk ended at, if it is a regular file.
bool FinishInput(HANDLE entry, const std::wstring& path, FileHandle* file, FileIdentity* identity,
                 Error* err) {
  if (entry == INVALID_HANDLE_VALUE) return false;
  // Told by what a pipe or a device answers too (Wine shows a Unix FIFO
  // under a name, and tells nothing more of it): its type first.
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileType(entry) == FILE_TYPE_DISK &&
      !GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag)) {
    *err = LastError();
    CloseHandle(entry);
    return false;
  }
  const EntryKind kind = GetFileType(entry) != FILE_TYPE_DISK
                             ? EntryKind::kOther
                             : KindOf(tag.FileAttributes, tag.ReparseTag);
  if (kind != EntryKind::kFile) {
    *err = kind == EntryKind::kFolder ? Error{Fault::kIsDirectory} : Error{Fault::kNotRegularFile};
    CloseHandle(entry);
    return false;
  }
  HANDLE handle = ThroughFilter(entry, path, InputWanted, err);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (!IdentityOf(handle, identity)) {
    *err = LastError();
    CloseHandle(handle);
    return false;
  }
  *file = FromHandle(handle);
  return true;
}

/// The folder a walk ended at, if it is one.
bool FinishFolder(HANDLE entry, const std::wstring& path, const std::string& name, Fault not_folder,
                  Folder* folder, Error* err) {
  if (entry == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *err = Error{not_folder};
    CloseHandle(entry);
    return false;
  }
  HANDLE handle = ThroughFilter(entry, path, FolderWanted, err);
  if (handle == INVALID_HANDLE_VALUE) return false;
  folder->path = name;
  folder->handle = FromHandle(handle);
  return true;
}

}  // namespace

bool OpenInputFile(const std::string& path, FileHandle* file, FileIdentity* identity,
                   std::uint32_t* permissions, Error* err) {
  *permissions = 0;
  Held held;
  std::wstring opened;
  return FinishInput(OpenTrusted(path, path, InputWanted, &held, &opened, err), opened, file,
                     identity, err);
}

bool EntryIdentity(const std::string& path, FileIdentity* identity) {
  // The entry itself: a link there is a file of its own, not the one it names.
  HANDLE handle = CreateFileW(
      SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

// A folder's entries cannot be flushed through a handle to it: NTFS
// journals the move itself.
bool SyncFolder(const Folder&, Error*) { return true; }

// Handles have no small limit as descriptors have; this keeps a batch of
// copies waiting to be moved at the size it has on POSIX.
std::size_t OpenFileLimit() { return 8192; }

unsigned UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    // A process in more than one processor group sees only its own group's
    // mask; the active count over every group is then the better answer.
    const DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return GetActiveProcessorGroupCount() > 1 && all > count ? all : count;
  }
  const DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return all > 0 ? all : 1;
}

// Windows has no umask.
void ReadUmaskOnce() {}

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
    case ERROR_BROKEN_PIPE:
      fault = Fault::kBrokenPipe;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      fault = Fault::kNoSuchFile;
      break;
    case ERROR_ACCESS_DENIED:
      fault = Fault::kPermissionDenied;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      fault = Fault::kNoSpace;
      break;
    case ERROR_DISK_QUOTA_EXCEEDED:
    case ERROR_NOT_ENOUGH_QUOTA:
      fault = Fault::kQuotaExceeded;
      break;
    case ERROR_WRITE_PROTECT:
      fault = Fault::kReadOnlyFileSystem;
      break;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      fault = Fault::kInputOutput;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      fault = Fault::kSystemNameTooLong;
      break;
    case ERROR_TOO_MANY_LINKS:
      fault = Fault::kTooManyLinks;
      break;
    case ERROR_FILE_TOO_LARGE:
      fault = Fault::kFileTooLarge;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
      fault = Fault::kBusy;
      break;
    case ERROR_INVALID_HANDLE:
      fault = Fault::kNotOpen;
      break;
    case ERROR_DIRECTORY:
      fault = Fault::kNotDirectory;
      break;
    default:
      break;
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

bool OpenFolder(const std::string& path, Folder* folder, Error* err) {
  // Held without delete sharing (FolderWanted): while the run holds the
  // folder, nobody can rename or remove it, so the path it was opened by
  // leads to it until the end unless a folder above is swapped for a link,
  // which IsInFolder catches.
  Held held;
  std::wstring opened;
  return FinishFolder(OpenTrusted(path, path, FolderWanted, &held, &opened, err), opened, path,
                      Fault::kNotDirectory, folder, err);
}

void CloseFolder(Folder* folder) {
  if (folder->handle != NoFile) CloseHandle(AsHandle(folder->handle));
  folder->handle = NoFile;
}

bool MakeFolderIn(const Folder& parent, const std::string& name, bool* created, Error* err) {
  const std::wstring wide_path = InFolder(parent, name);
  *created = CreateDirectoryW(wide_path.c_str(), nullptr) != 0;
  if (!*created) {
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) {
      *err = SystemError(static_cast<int>(code));
      return false;
    }
    // Whatever stands there, a file, a folder or a link, opening it next
    // tells whether it is a folder. Save a name that is taken and yet cannot
    // be opened even itself: a link to nothing that the system follows
    // unseen, as Wine follows a Unix one.
    HANDLE entry =
        OpenItself(wide_path, Wanted{0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0});
    if (entry == INVALID_HANDLE_VALUE) {
      const DWORD open_code = GetLastError();
      *err = IsNotFound(open_code) ? Error{Fault::kLinkLeadsNowhere}
                                   : SystemError(static_cast<int>(open_code));
      return false;
    }
    CloseHandle(entry);
    return true;
  }
  // Win32 makes folders only by path: what the path reached is checked, as
  // every path in the held folder is, to be the held folder's entry.
  const std::string path = parent.path + "\\" + name;
  Folder made;
  if (!OpenFolderIn(parent, name, path, &made, err)) return false;
  CloseFolder(&made);
  return true;
}

bool FolderIdentity(const Folder& folder, FileIdentity* identity) {
  return IdentityOf(AsHandle(folder.handle), identity);
}

namespace {

/// Opens the entry `name` of the held folder `parent`, whose name for
/// messages is `path`, as `wanted`: the entry itself, checked to stand in
/// the folder (a folder above swapped for a link meanwhile shows as an
/// entry elsewhere: Fault::kFolderChanged, or kListedFolderChanged when a
/// listing named it). A link there is refused (FollowLinks::kNever), or
/// followed only when its owner is trusted, what it leads to walked as
/// OpenTrusted walks a name. `opened` is where the entry reached stands.
HANDLE OpenIn(const Folder& parent, const std::string& name, const std::string& path,
              const Wanted& wanted, FollowLinks links, bool listed, Held* held,
              std::wstring* opened, Error* err) {
  if (name.find_first_of("\\/") != std::string::npos) {
    *err = SystemError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  *opened = InFolder(parent, name);
  HANDLE entry = OpenItself(*opened, wanted);
  if (entry == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A folder the listing saw is gone: moved or replaced since.
    *err = links == FollowLinks::kNever &&
                   (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
               ? Error{Fault::kListedFolderChanged}
               : SystemError(static_cast<int>(code));
    return INVALID_HANDLE_VALUE;
  }
  Reparse kind;
  DWORD attributes;
  bool trusted = false;
  std::string owner;
  std::wstring target;
  bool relative = false;
  Error refusal;
  if (!ReparseOf(entry, &kind, &attributes)) {
    refusal = LastError();
  } else if (!IsInFolder(parent, entry)) {
    refusal = Error{listed ? Fault::kListedFolderChanged : Fault::kFolderChanged};
  } else if (kind != Reparse::kLink) {
    return entry;
  } else if (links == FollowLinks::kNever) {
    refusal = Error{Fault::kListedFolderChanged};
  } else if (!ReadOwner(entry, &trusted, nullptr, &owner)) {
    refusal = LastError();
  } else if (!trusted) {
    refusal = Error(Fault::kUntrustedLink, {path, owner});
  } else if (!ReadLink(entry, &target, &relative)) {
    refusal = LastError();
  }
  if (refusal.fault != Fault::kNone) {
    CloseHandle(entry);
    *err = refusal;
    return INVALID_HANDLE_VALUE;
  }
  // The link stays as it was read while what it names is walked, from its
  // root: a relative one's from the held folder's path as the system names
  // it now, walked again too, so that nothing swapped in above the folder
  // is followed unlooked at.
  held->Add(entry);
  std::wstring full = target, folder_path, root;
  if (relative) {
    if (!FinalPathOf(parent, &folder_path)) {
      *err = LastError();
      return INVALID_HANDLE_VALUE;
    }
    full = L"\\\\?\\" + folder_path + L"\\" + target;
  }
  std::vector<std::wstring> names;
  if (!SplitFullPath(full, &root, &names)) {
    *err = SystemError(ERROR_INVALID_REPARSE_DATA);
    return INVALID_HANDLE_VALUE;
  }
  // Named in messages as the link reads.
  std::string shown = Narrow(root.c_str());
  std::vector<Step> parts;
  for (const std::wstring& name_part : names) {
    shown += '\\';
    shown += Narrow(name_part.c_str());
    parts.push_back(Step{name_part, shown, true});
  }
  std::reverse(parts.begin(), parts.end());
  return Walk(root, {}, std::move(parts), true, wanted, held, opened, err);
}

/// Calls `each` with the name, the attributes and, for a reparse point, the
/// tag of every entry of the open folder ("." and ".." left out), listed
/// through its handle: the folder held, wherever its name leads now. False,
/// with the system's error, when it cannot be listed.
template <typename Each>
bool ForEachEntry(HANDLE folder, Each each) {
  std::vector<unsigned char> buffer(64 * 1024);
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
       kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                      static_cast<DWORD>(buffer.size()))) {
      const DWORD code = GetLastError();
      // An empty listing is "no such file" the first time.
      if (code == ERROR_NO_MORE_FILES ||
          (code == ERROR_FILE_NOT_FOUND && kind == FileIdBothDirectoryRestartInfo)) {
        return true;
      }
      return false;
    }
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
      // A reparse point's tag stands where the extended attributes' size would.
      if (name != L"." && name != L"..") {
        each(name, entry->FileAttributes,
             (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? entry->EaSize : 0);
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

/// Whether the entry `name` of the folder, listed as a file, is one on a
/// disk: a system may list a pipe or a device under a name as a file, as
/// Wine lists a Unix FIFO, or a Unix link to a device, which it follows
/// unseen. Opened for its attributes alone, never to be read. One that
/// cannot be looked at counts as a file: opening it to read tells what is
/// wrong.
bool IsOnDisk(const Folder& folder, const std::string& name) {
  HANDLE entry =
      CreateFileW(InFolder(folder, name).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return true;
  const bool on_disk = GetFileType(entry) == FILE_TYPE_DISK;
  CloseHandle(entry);
  return on_disk;
}

/// A link a listing met, whose name would make it an input: one another
/// user owns is marked so; one that may be followed counts as a file when
/// what it leads to is one (OpenInputFileIn follows it again, part by part).
void LookAtLink(const Folder& folder, FolderEntry* entry) {
  const std::wstring path = InFolder(folder, entry->name);
  HANDLE link =
      OpenItself(path, Wanted{0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0});
  if (link == INVALID_HANDLE_VALUE) return;
  bool trusted = false;
  std::string owner;
  if (IsInFolder(folder, link) && ReadOwner(link, &trusted, nullptr, &owner)) {
    if (!trusted) {
      entry->untrusted_link = true;
      entry->owner = owner;
    } else {
      HANDLE target = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      FILE_ATTRIBUTE_TAG_INFO tag;
      entry->is_file =
          target != INVALID_HANDLE_VALUE &&
          GetFileInformationByHandleEx(target, FileAttributeTagInfo, &tag, sizeof tag) &&
          KindOf(tag.FileAttributes, tag.ReparseTag) == EntryKind::kFile &&
          GetFileType(target) == FILE_TYPE_DISK;
      if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    }
  }
  CloseHandle(link);
}

}  // namespace

bool OpenFolderIn(const Folder& parent, const std::string& name, const std::string& path,
                  Folder* folder, Error* err, FollowLinks links) {
  // A listing said a folder stood there (kNever): anything else is a swap.
  const bool listed = links == FollowLinks::kNever;
  Held held;
  std::wstring opened;
  return FinishFolder(OpenIn(parent, name, path, FolderWanted, links, listed, &held, &opened, err),
                      opened, path, listed ? Fault::kListedFolderChanged : Fault::kNotDirectory,
                      folder, err);
}

bool ListFolder(const Folder& folder, bool (*wanted)(const std::string&),
                std::vector<FolderEntry>* entries, Error* err) {
  entries->clear();
  std::vector<std::pair<std::wstring, FolderEntry>> listed;
  const bool ok = ForEachEntry(
      AsHandle(folder.handle), [&](const std::wstring& name, DWORD attributes, DWORD tag) {
        FolderEntry entry;
        entry.name = Narrow(name.c_str());
        entry.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) || name[0] == L'.';
        // A link (a symbolic link or a junction) is neither a folder nor a file
        // of its own; one to a file counts as the file when it may be followed.
        const EntryKind kind = KindOf(attributes, tag);
        entry.is_folder = kind == EntryKind::kFolder;
        entry.is_file = kind == EntryKind::kFile;
        if (!entry.hidden && wanted(entry.name)) {
          if (kind == EntryKind::kLink) LookAtLink(folder, &entry);
          if (entry.is_file) entry.is_file = IsOnDisk(folder, entry.name);
        }
        listed.emplace_back(name, std::move(entry));
      });
  if (!ok) {
    *err = LastError();
    return false;
  }
  std::sort(listed.begin(), listed.end(),
            [](const auto& a, const auto& b) { return NameComesBefore(a.first, b.first); });
  for (auto& [name, entry] : listed) entries->push_back(std::move(entry));
  return true;
}

bool IsFolder(const std::string& path) {
  const std::wstring name = SystemPath(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // The attributes are the link's own: what a link leads to is opened to be
  // told, the link followed.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  HANDLE target = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool folder = GetFileInformationByHandle(target, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(target);
  return folder;
}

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
  const DWORD size =
      GetEnvironmentVariableW(L"APPDATA", appdata.data(), static_cast<DWORD>(appdata.size()));
  if (size > 0 && size < appdata.size()) {
    appdata.resize(size);
    paths.push_back(Narrow(appdata.c_str()) + "\\paraindent\\" + file_name);
  }
  std::wstring program(32768, L'\0');
  const DWORD length =
      GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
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
  HANDLE handle =
      CreateFileW(InFolder(folder, name).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;
    *err = SystemError(static_cast<int>(code));
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  FILE_ATTRIBUTE_TAG_INFO tag;
  bool ok = GetFileInformationByHandle(handle, &info) && IdentityOf(handle, &entry->identity) &&
            GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag);
  // A pipe or a device a system shows under a name (Wine, a Unix FIFO) is
  // no file of its own either.
  const bool on_disk = GetFileType(handle) == FILE_TYPE_DISK;
  if (!ok) {
    *err = LastError();
  } else if (!IsInFolder(folder, handle)) {
    *err = Error{Fault::kFolderChanged};
    ok = false;
  }
  CloseHandle(handle);
  if (!ok) return false;
  entry->exists = true;
  entry->is_folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry->is_file = on_disk && KindOf(tag.FileAttributes, tag.ReparseTag) == EntryKind::kFile;
  entry->read_only = !entry->is_folder && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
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
    MarkRemovedWhenClosed(handle, true);
    CloseHandle(handle);
    *name_taken = false;
    *err = Error{Fault::kFolderChanged};
    return false;
  }
  *file = FromHandle(handle);
  return true;
}

bool CreateTempFile(const Folder& folder, FileHandle* file, std::string* temp_name, Error* err) {
  if (!CreateNamedTemp(folder, file, temp_name, err)) return false;
  // Marked at once to be removed when the run closes it, as it does however
  // it ends (TerminateProcess, a crash): until MoveTempOver clears the mark,
  // a run that does not finish leaves nothing. Only what no process lives
  // to close (the system's own end, a power cut) can leave it, under its
  // name, which RemoveLeftoverTemps knows. Where the file system takes no
  // mark, the file stays named as before.
  MarkRemovedWhenClosed(AsHandle(*file), true);
  return true;
}

namespace {

/// A FILETIME as one number, in units of 100 ns.
std::uint64_t TimeValue(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

/// What stands for the boot in this system's temporary names. A process's
/// start is read in the wall clock here, not in ticks since the boot, so it
/// tells the process apart from any other with its number, before or after
/// a restart: the boot need not be told, and is the same for every run, not
/// 0, which would say it cannot be told.
constexpr std::uint32_t AnyBoot = 1;

}  // namespace

TempMaker ThisRun() {
  static const TempMaker run = [] {
    TempMaker maker;
    maker.process = GetCurrentProcessId();
    maker.boot = AnyBoot;
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
      maker.started = TimeValue(created) & TempStartedMask;
    }
    WCHAR host[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(host, &size);
    maker.host = NameDigest(Narrow(host));
    return maker;
  }();
  return run;
}

bool RunHasEnded(const TempMaker& maker) {
  const TempMaker here = ThisRun();
  // Another machine's runs cannot be looked at from here.
  if (maker.host != here.host || maker.boot != here.boot || here.started == 0) return false;
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(maker.process));
  // No process has that number now; any other failure (another user's
  // protected process) tells nothing.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  // Another process has the number now; or the maker itself is still known
  // to the system (someone holds it open) but has ended. An exit status of
  // STILL_ACTIVE may be a real one too: that run is taken to be alive.
  FILETIME created, exited, kernel, user;
  DWORD status = 0;
  const bool ended = GetProcessTimes(process, &created, &exited, &kernel, &user) &&
                     ((TimeValue(created) & TempStartedMask) != maker.started ||
                      (GetExitCodeProcess(process, &status) && status != STILL_ACTIVE));
  CloseHandle(process);
  return ended;
}

void RemoveLeftoverTemps(const Folder& folder) {
  if (!FirstLookThisRun(folder)) return;
  ForEachEntry(
      AsHandle(folder.handle), [&folder](const std::wstring& wide_name, DWORD attributes, DWORD) {
        const std::string name = Narrow(wide_name.c_str());
        TempMaker maker;
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            !ReadTempName(name, &maker)) {
          return;
        }
        // Opened itself, and then looked at: what is removed is the file looked
        // at, by its handle. A run still writing its file shares no delete, and
        // one that has marked it lets nobody open it: neither is touched.
        HANDLE file =
            OpenItself(InFolder(folder, name),
                       Wanted{DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0});
        if (file == INVALID_HANDLE_VALUE) return;
        Reparse kind;
        DWORD file_attributes;
        bool trusted, users_own = false;
        // Only the user's own files: another user's are theirs to deal with.
        if (ReparseOf(file, &kind, &file_attributes) && kind == Reparse::kNone &&
            !(file_attributes & FILE_ATTRIBUTE_DIRECTORY) && IsInFolder(folder, file) &&
            ReadOwner(file, &trusted, &users_own, nullptr) && users_own && RunHasEnded(maker)) {
          MarkRemovedWhenClosed(file, true);
        }
        CloseHandle(file);
      });
}

bool OpenInputFileIn(const Folder& folder, const std::string& name, const std::string& path,
                     FileHandle* file, FileIdentity* identity, std::uint32_t* permissions,
                     Error* err) {
  *permissions = 0;
  // A listing named it: found elsewhere than in the folder held (a folder
  // above swapped since), it is not the file listed.
  Held held;
  std::wstring opened;
  return FinishInput(
      OpenIn(folder, name, path, InputWanted, FollowLinks::kTrusted, true, &held, &opened, err),
      opened, file, identity, err);
}

bool TrustedOwner(FileHandle file, std::string* owner) {
  bool trusted = false;
  return ReadOwner(AsHandle(file), &trusted, nullptr, owner) && trusted;
}

bool OwnerOf(const std::string& path, std::string* owner, bool* trusted) {
  // The entry itself: a link there has an owner of its own.
  HANDLE entry = OpenItself(SystemPath(path),
                            Wanted{0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0});
  if (entry == INVALID_HANDLE_VALUE) return false;
  *trusted = false;
  const bool read = ReadOwner(entry, trusted, nullptr, owner);
  CloseHandle(entry);
  return read;
}

Placement WhoCouldHavePlaced(FileHandle, const std::string&) { return Placement::kOwn; }

bool LimitToInput(FileHandle, FileHandle, const std::string&, const Folder&, Error*) {
  return true;
}

bool MirrorFolderPermissions(const Folder&, const Folder&, const std::string&, Error*) {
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
  constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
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
  return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size()));
}

/// The full path of `name` in the folder, as the system names the folder now:
/// every link along it resolved, in the form a rename takes ("\??\C:\...").
bool FullPathIn(const Folder& folder, const std::wstring& name, std::wstring* path) {
  std::wstring folder_path;
  if (!FinalPathOf(folder, &folder_path)) return false;
  *path = L"\\??\\" + folder_path + L"\\" + name;
  return true;
}

}  // namespace

bool MoveTempOver(const Folder& folder, FileHandle temp_file, const std::string&,
                  const std::string& name, Error* err) {
  // The file is to stay now: the mark CreateTempFile gave it is cleared
  // first, and a file still marked is not moved, or the output would go
  // when it is closed.
  if (!KeepWhenClosed(AsHandle(temp_file))) {
    *err = LastError();
    return false;
  }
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
  MarkRemovedWhenClosed(AsHandle(temp_file), true);
}

bool OpenFileIdentity(FileHandle file, FileIdentity* identity) {
  return GetFileType(AsHandle(file)) == FILE_TYPE_DISK && IdentityOf(AsHandle(file), identity);
}
