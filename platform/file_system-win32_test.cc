#include "platform/file_system-win32.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sddl.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/scratch_dir.h"

namespace {

/// A link's reparse data as FSCTL_GET_REPARSE_POINT gives it: the tag, the
/// length of what follows the header, the offsets and lengths of the two
/// names, a symbolic link's flags, then the names.
std::string LinkData(DWORD tag, const std::wstring& substitute, const std::wstring& print,
                     DWORD flags = 0) {
  std::string data;
  const auto put = [&data](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) data += static_cast<char>(value >> (8 * i) & 0xff);
  };
  const std::size_t names = 2 * (substitute.size() + print.size());
  const bool symbolic = tag == IO_REPARSE_TAG_SYMLINK;
  put(tag, 4);
  put(static_cast<std::uint32_t>(8 + (symbolic ? 4 : 0) + names), 2);
  put(0, 2);
  put(0, 2);
  put(static_cast<std::uint32_t>(2 * substitute.size()), 2);
  put(static_cast<std::uint32_t>(2 * substitute.size()), 2);
  put(static_cast<std::uint32_t>(2 * print.size()), 2);
  if (symbolic) put(flags, 4);
  for (wchar_t c : substitute + print) put(static_cast<std::uint32_t>(c), 2);
  return data;
}

TEST(ReadLinkData, TheNameTheSystemFollowsInTheFormAPathTakes) {
  // The name the system follows, never the one shown: a link may show one
  // place and lead to another.
  struct Case {
    const char* what;
    std::string data;
    std::wstring target;
    bool relative;
  } cases[] = {
      {"a symbolic link to a drive's folder",
       LinkData(IO_REPARSE_TAG_SYMLINK, L"\\??\\C:\\Users\\me\\out", L"D:\\shown"),
       L"C:\\Users\\me\\out", false},
      {"a relative symbolic link",
       LinkData(IO_REPARSE_TAG_SYMLINK, L"..\\shared\\out", L"..\\shared\\out", 1),
       L"..\\shared\\out", true},
      {"a symbolic link to a share",
       LinkData(IO_REPARSE_TAG_SYMLINK, L"\\??\\UNC\\server\\share\\out",
                L"\\\\server\\share\\out"),
       L"\\\\server\\share\\out", false},
      {"a junction", LinkData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\C:\\target", L"C:\\target"),
       L"C:\\target", false},
      {"a junction to a volume by its name",
       LinkData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\",
                L""),
       L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\", false},
  };
  for (const Case& c : cases) {
    std::wstring target;
    bool relative = !c.relative;
    ASSERT_TRUE(ReadLinkData(c.data.data(), c.data.size(), &target, &relative)) << c.what;
    EXPECT_EQ(target, c.target) << c.what;
    EXPECT_EQ(relative, c.relative) << c.what;
  }
}

TEST(ReadLinkData, WhatIsNoLinkOrIsCutShortIsRefused) {
  // The name the system follows last, where a cut falls.
  const std::string link = LinkData(IO_REPARSE_TAG_SYMLINK, L"\\??\\C:\\out", L"");
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      // A deduplicated file is the file itself, not a name of another.
      {"another kind of reparse point", LinkData(0x80000013, L"\\??\\C:\\out", L"C:\\out")},
      {"the name cut short", link.substr(0, link.size() - 2)},
      {"the header cut short", link.substr(0, 12)},
      {"an absolute name not in the system's form",
       LinkData(IO_REPARSE_TAG_SYMLINK, L"C:\\out", L"C:\\out")},
      {"no name at all", LinkData(IO_REPARSE_TAG_MOUNT_POINT, L"", L"")},
  };
  for (const Case& c : cases) {
    std::wstring target;
    bool relative;
    EXPECT_FALSE(ReadLinkData(c.data.data(), c.data.size(), &target, &relative)) << c.what;
  }
}

TEST(KindOf, RegularFilesAloneAreFiles) {
  // As POSIX lists only regular files: a reparse point is a file when its
  // file system serves the file itself, never when it is a special file or
  // a name of another entry.
  constexpr DWORD Reparse = FILE_ATTRIBUTE_REPARSE_POINT;
  constexpr DWORD Folder = FILE_ATTRIBUTE_DIRECTORY;
  struct Case {
    const char* what;
    DWORD attributes, tag;
    EntryKind kind;
  } cases[] = {
      {"a file", FILE_ATTRIBUTE_ARCHIVE, 0, EntryKind::kFile},
      {"a read-only hidden file", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0,
       EntryKind::kFile},
      {"a folder", Folder, 0, EntryKind::kFolder},
      {"a symbolic link to a file", Reparse, IO_REPARSE_TAG_SYMLINK, EntryKind::kLink},
      {"a symbolic link to a folder", Reparse | Folder, IO_REPARSE_TAG_SYMLINK, EntryKind::kLink},
      {"a junction", Reparse | Folder, IO_REPARSE_TAG_MOUNT_POINT, EntryKind::kLink},
      {"a cloud file not yet downloaded", Reparse | FILE_ATTRIBUTE_OFFLINE, 0x9000001A,
       EntryKind::kFile},
      {"a cloud folder", Reparse | Folder, 0x9000101A, EntryKind::kFolder},
      {"a deduplicated file", Reparse, 0x80000013, EntryKind::kFile},
      {"a compressed file (WOF)", Reparse, 0x80000017, EntryKind::kFile},
      {"a Linux subsystem FIFO", Reparse, 0x80000024, EntryKind::kOther},
      {"a Linux subsystem character device", Reparse, 0x80000025, EntryKind::kOther},
      {"a Linux subsystem block device", Reparse, 0x80000026, EntryKind::kOther},
      {"a socket", Reparse, 0x80000023, EntryKind::kOther},
      {"a Linux subsystem link", Reparse, 0xA000001D, EntryKind::kOther},
      {"a device", FILE_ATTRIBUTE_DEVICE, 0, EntryKind::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.attributes, c.tag), c.kind) << c.what;
}

TEST(IsFolder, FollowsLinks) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  WriteBytesToFile(dir / "file.txt", "x");
  EXPECT_TRUE(IsFolder(dir / "folder"));
  EXPECT_FALSE(IsFolder(dir / "file.txt"));
  EXPECT_FALSE(IsFolder(dir / "missing"));
  // What a link says of itself is not what it leads to: a link made as a
  // file's may lead to a folder, one made as a folder's to nothing.
  struct Case {
    const char* link;
    const char* target;
    DWORD flags;
    bool folder;
  } cases[] = {
      {"file-link-to-folder", "folder", 0, true},
      {"folder-link-to-nothing", "missing", SYMBOLIC_LINK_FLAG_DIRECTORY, false},
      {"folder-link-to-file", "file.txt", SYMBOLIC_LINK_FLAG_DIRECTORY, false},
  };
  for (const Case& c : cases) {
    const std::wstring link = (dir.path() / c.link).wstring();
    // Unprivileged, as Windows' developer mode allows.
    CreateSymbolicLinkW(link.c_str(), std::filesystem::path(c.target).wstring().c_str(),
                        c.flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      GTEST_SKIP() << "no symbolic link can be made here (Wine reports one made and makes "
                      "nothing; Windows needs developer mode or the right to make links)";
    }
    EXPECT_EQ(IsFolder(dir / c.link), c.folder) << c.link;
  }
}

TEST(SplitFullPath, ARootAndTheParts) {
  struct Case {
    std::wstring path;
    std::wstring root;
    std::vector<std::wstring> parts;
  } cases[] = {
      {L"C:\\drafts\\a.txt", L"C:", {L"drafts", L"a.txt"}},
      {L"C:\\", L"C:", {}},
      {L"c:\\drafts\\\\a.txt\\", L"c:", {L"drafts", L"a.txt"}},
      {L"\\\\server\\share\\drafts", L"\\\\server\\share", {L"drafts"}},
      {L"\\\\server\\share", L"\\\\server\\share", {}},
      // The long-path forms have the roots of the ordinary ones.
      {L"\\\\?\\C:\\drafts\\a.txt", L"C:", {L"drafts", L"a.txt"}},
      {L"\\\\?\\UNC\\server\\share\\drafts", L"\\\\server\\share", {L"drafts"}},
      {L"\\\\?\\Volume{0b1c2d3e}\\drafts", L"\\\\?\\Volume{0b1c2d3e}", {L"drafts"}},
      // "." and ".." are left for the walk, which takes them by the name.
      {L"\\\\?\\C:\\a\\..\\b\\.", L"C:", {L"a", L"..", L"b", L"."}},
  };
  for (const Case& c : cases) {
    std::wstring root;
    std::vector<std::wstring> parts;
    ASSERT_TRUE(SplitFullPath(c.path, &root, &parts));
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(parts, c.parts);
  }
  // No root to start a walk from.
  for (std::wstring path :
       {L"\\\\.\\NUL", L"\\\\server", L"\\\\server\\", L"drafts\\a.txt", L"\\drafts", L""}) {
    std::wstring root;
    std::vector<std::wstring> parts;
    EXPECT_FALSE(SplitFullPath(path, &root, &parts));
  }
}

TEST(IsTrustedOwnerSid, TheUserAdministratorsAndSystemAlone) {
  HANDLE token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  alignas(TOKEN_USER) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
  CloseHandle(token);
  EXPECT_TRUE(IsTrustedOwnerSid(reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
  struct Case {
    const wchar_t* sid;
    bool trusted;
  } cases[] = {
      {L"S-1-5-32-544", true},          // Administrators
      {L"S-1-5-18", true},              // SYSTEM
      {L"S-1-5-32-545", false},         // Users: everyone with an account
      {L"S-1-1-0", false},              // Everyone
      {L"S-1-5-7", false},              // an anonymous logon
      {L"S-1-5-21-1-2-3-1001", false},  // another account
  };
  for (const Case& c : cases) {
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(c.sid, &sid)) << c.sid;
    EXPECT_EQ(IsTrustedOwnerSid(sid), c.trusted) << c.sid;
    LocalFree(sid);
  }
  EXPECT_FALSE(IsTrustedOwnerSid(nullptr));
}

}  // namespace
