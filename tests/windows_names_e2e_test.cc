// Names as a Windows user gives them: backslashes, drives, devices; what
// others leave under names in a folder they share with the user: a
// settings file, a temporary file of a run that has ended; and what stands
// under a name without being a file: a link to nothing, a pipe, a device.

#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/wide-win32.h"
#include "tests/e2e_fixture.h"
#include "tests/manuscript.h"

namespace {

TEST_F(Paraindent, WindowsNamesThatAreRefusedTouchNothing) {
  Put("a.txt", "x\n");
  fs::create_directory(dir_.path() / "sub");
  const std::string before = Tree();
  const std::vector<std::string> names = {
      "C:a.txt", "C:sub\\a.txt", "..\\a.txt", "sub\\..\\..\\a.txt", "CON", "nul.txt",
      "sub\\COM1.txt", "a.txt:stream", dir_ / "a.txt:stream", dir_ / "sub\\CON",
      // Windows drops the last dot or space, and would open a.txt.
      "a.txt.", "a.txt ", dir_ / "a.txt."};
  for (const std::string& name : names) {
    ExpectFailureStartingWith(Run({name}), 2, "paraindent: " + name + ": ");
    EXPECT_EQ(Tree(), before) << name;
  }
}

TEST_F(Paraindent, AParentPartIsRefusedWithWhatToDoInstead) {
  // Run from sub, ..\a.txt is refused, and the message tells the ways that
  // work; the full path, '..' and all, is formatted beside its file.
  Put("a.txt", "\x82\xA0x\n");
  fs::create_directory(dir_.path() / "sub");
  RunOptions options = Options({});
  options.directory = dir_ / "sub";
  for (std::string name : {"..\\a.txt", "..\\sub\\..\\a.txt", "../a.txt"}) {
    options.arguments = {name};
    ExpectFailure(RunProgram(options), 2,
                  "paraindent: " + name +
                      ": a name with a '..' part would lead out of OutData; give its full path, "
                      "or run paraindent from its folder\n");
  }
  EXPECT_EQ(Tree(), "a.txt (4)\nsub/\n");
  options.arguments = {dir_ / "sub\\..\\a.txt"};
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("OutData/a.txt"), IndentBytes + "\x82\xA0x\r\n");
}

TEST_F(Paraindent, AWildcardPassesOverAFileWithADevicesName) {
  // Only the long-path form, which skips the device names, can make such a
  // file; a pattern finds it all the same.
  Put("a.txt", "\x82\xA0\n");
  const std::wstring aux = L"\\\\?\\" + (dir_.path() / "aux.txt").wstring();
  HANDLE file = CreateFileW(aux.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(file);
  RunResult run = Run({"*.txt"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "paraindent: aux.txt: aux.txt is a device name, not a file; it is passed over\n");
  EXPECT_EQ(Get("OutData/a.txt"), IndentBytes + "\x82\xA0\r\n");
  DeleteFileW(aux.c_str());
}

TEST_F(Paraindent, ADroppedFileIsWrittenBesideIt) {
  // Explorer gives the full path, and the program starts in a folder of its own.
  fs::create_directories(dir_.path() / "my drafts");
  fs::create_directories(dir_.path() / "program");
  Put("my drafts/a.txt",
      "\x82\xA0"
      "a\r\n");
  Put("my drafts/b.txt",
      "\x82\xA0"
      "b\r\n");
  const std::string drive_path = dir_.path().string() + "\\my drafts\\a.txt";
  // The same folder by a name rooted on the current drive: \users\...\b.txt.
  const std::string rooted = dir_.path().string().substr(2) + "\\my drafts\\b.txt";
  ASSERT_EQ(drive_path[1], ':');
  RunOptions options = Options({drive_path, rooted});
  options.directory = dir_ / "program";
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("my drafts/OutData/a.txt"), IndentBytes +
                                                "\x82\xA0"
                                                "a\r\n");
  EXPECT_EQ(Get("my drafts/OutData/b.txt"), IndentBytes +
                                                "\x82\xA0"
                                                "b\r\n");
  EXPECT_EQ(Tree(),
            "my drafts/\nmy drafts/OutData/\nmy drafts/OutData/a.txt (7)\n"
            "my drafts/OutData/b.txt (7)\nmy drafts/a.txt (5)\nmy drafts/b.txt (5)\nprogram/\n");
  // A message names the output as placed, backslashes and all.
  fs::remove_all(dir_.path() / "my drafts/OutData");
  Put("my drafts/OutData", "a file");
  const std::string folder = "\\my drafts\\OutData: Not a directory\n";
  ExpectFailure(RunProgram(options), 1,
                "paraindent: " + dir_.path().string() + folder +
                    "paraindent: " + dir_.path().string().substr(2) + folder);
}

TEST_F(Paraindent, BackslashesAndSlashesBothWork) {
  fs::create_directories(dir_.path() / "OutData" / "texts");
  fs::create_directory(dir_.path() / "texts");
  Put("texts/a.txt",
      "\x82\xA0"
      "a\n");
  Put("texts/b.txt",
      "\x82\xA0"
      "b\n");
  for (std::string name : {"texts\\a.txt", "texts/b.txt"}) {
    RunResult run = Run({name});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(Get("OutData/texts/a.txt"), IndentBytes +
                                            "\x82\xA0"
                                            "a\r\n");
  EXPECT_EQ(Get("OutData/texts/b.txt"), IndentBytes +
                                            "\x82\xA0"
                                            "b\r\n");
  EXPECT_EQ(Tree(),
            "OutData/\nOutData/texts/\nOutData/texts/a.txt (7)\nOutData/texts/b.txt (7)\n"
            "texts/\ntexts/a.txt (4)\ntexts/b.txt (4)\n");
}

/// The owner of `path`, named as the program names an owner in a message
/// (DOMAIN\name, or the SID where the account has no name), and whether it
/// is the user running the tests.
bool OwnerOf(const fs::path& path, std::string* name, bool* is_user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.wstring().c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                            &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  HANDLE token;
  alignas(TOKEN_USER) char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  *is_user = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
             GetTokenInformation(token, TokenUser, user, sizeof user, &size) &&
             EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
  CloseHandle(token);
  WCHAR account[256], domain[256];
  DWORD account_size = 256, domain_size = 256;
  SID_NAME_USE use;
  LPWSTR text = nullptr;
  if (LookupAccountSidW(nullptr, owner, account, &account_size, domain, &domain_size, &use)) {
    *name = (domain[0] ? Narrow(domain) + "\\" : "") + Narrow(account);
  } else if (ConvertSidToStringSidW(owner, &text)) {
    *name = Narrow(text);
    LocalFree(text);
  }
  LocalFree(descriptor);
  return true;
}

/// Gives the file `name` in `folder` to another user, and says who that is
/// now, as the program names an owner; "" where this cannot be done.
/// Windows lets only an administrator give a file away, and Wine not even
/// that (SetSecurityInfo takes the new owner and keeps the old one); but
/// Wine shows a file whose Unix owner is not the user running Wine as
/// another account's. So, under Wine and as root, the Unix chown, which Wine
/// starts as it starts any program, gives the file to another Unix user.
std::string GiveToAnotherUser(const fs::path& folder, const std::string& name) {
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return "";
  std::wstring command = L"chown 65534 " + Wide(name);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(L"Z:\\bin\\chown", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.wstring().c_str(), &startup, &process)) {
    return "";
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::string owner;
  bool is_user = true;
  // Wine does not wait for a Unix program to end: the file changes hands
  // when chown gets to it, which is looked for, for ten seconds at most.
  for (int look = 0; look < 1000; ++look) {
    if (!OwnerOf(folder / name, &owner, &is_user)) return "";
    if (!is_user) return owner;
    Sleep(10);
  }
  return "";
}

/// A run that has ended: the program, started here and waited for.
TempMaker EndedRun() {
  TempMaker ended = ThisRun();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE none =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = none;
  std::wstring command = L"paraindent.exe --version";
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(Wide(ProgramPath()).c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &process))
      << GetLastError();
  WaitForSingleObject(process.hProcess, INFINITE);
  FILETIME created{}, exited, kernel, user;
  EXPECT_TRUE(GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user));
  ended.process = process.dwProcessId;
  ended.started =
      ((std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime) & TempStartedMask;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(none);
  return ended;
}

TEST_F(Paraindent, LeftoversOfEndedRunsAreRemoved) {
  // What a run ended outright may have left in OutData is named for its
  // maker; a later run removes it only when the maker has certainly ended.
  const TempMaker alive = ThisRun();
  const TempMaker ended = EndedRun();
  TempMaker reused = alive, elsewhere = ended;
  reused.started ^= 1;
  elsewhere.host ^= 1;
  const struct {
    std::string name;
    bool removed;
  } leftovers[] = {
      {TempName(ended, 1), true},
      {TempName(reused, 2), true},              // this test's process number, now another process's
      {TempName(alive, 3), false},              // this very test, still running
      {TempName(elsewhere, 4), false},          // another machine's, which cannot be looked at
      {".paraindent-12345-abcdef.tmp", false},  // says nothing of its maker
  };
  fs::create_directory(dir_.path() / "OutData");
  for (const auto& leftover : leftovers) Put("OutData/" + leftover.name, "part of a copy");
  // Only files are removed: a folder is nobody's leftover.
  const std::string folder = TempName(ended, 5);
  fs::create_directory(dir_.path() / "OutData" / folder);
  Put("a.txt", "\x82\xA0x\n");
  RunResult run = Run({"a.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const auto& leftover : leftovers) {
    EXPECT_EQ(Exists("OutData/" + leftover.name), !leftover.removed) << leftover.name;
  }
  EXPECT_TRUE(Exists("OutData/" + folder));
}

TEST_F(Paraindent, ARunEndedOutrightLeavesNoTemporaryFile) {
  // TerminateProcess cannot be caught: the temporary file is marked to go
  // when the run closes it from the moment it is made, and the mark is
  // cleared only for the move, so the system removes it as the run ends.
  std::string input;
  AppendManuscript(96 << 20, 5, &input);
  Put("a.txt", input);
  input.clear();
  fs::create_directory(dir_.path() / "OutData");
  const std::string earlier = "earlier output\r\n";
  Put("OutData/a.txt", earlier);
  // Bytes in the temporary file: it is marked by then. A run too quick to be
  // caught is tried again.
  const std::wstring pattern = (dir_.path() / "OutData" / ".paraindent-*.tmp").wstring();
  const auto written = [&pattern] {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return found.nFileSizeHigh != 0 || found.nFileSizeLow != 0;
  };
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool seen = false;
    StartedRun* started = StartUntilTempFile(Options({"a.txt"}), &seen);
    for (int poll = 0; seen && poll < 20000 && !written(); ++poll) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const bool killed = seen && written() && KillProgram(started);
    RunResult run = WaitProgram(started);
    if (!killed || run.exit_status == 0) {
      Put("OutData/a.txt", earlier);
      continue;
    }
    EXPECT_EQ(Get("OutData/a.txt"), earlier);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    return;
  }
  FAIL() << "every run ended before it could be ended outright";
}

TEST_F(Paraindent, AnotherUsersSettingsAndLeftoversAreLeftAlone) {
  // Someone else's paraindent.toml beside the input, which would keep its
  // empty lines, is passed over with a warning that names its owner; their
  // leftover in OutData stays, though its run has ended, while the user's
  // own goes.
  Put("a.txt", "\x82\xA0x\n\n\x82\xA0y\n");
  Put("paraindent.toml", "blank-lines = \"keep\"\n");
  const std::string owner = GiveToAnotherUser(dir_.path(), "paraindent.toml");
  if (owner.empty()) {
    GTEST_SKIP() << "cannot give a file to another user here: that needs Wine, run as root";
  }
  const TempMaker ended = EndedRun();
  const std::string theirs = TempName(ended, 1), mine = TempName(ended, 2);
  fs::create_directory(dir_.path() / "OutData");
  Put("OutData/" + theirs, "part of a copy");
  Put("OutData/" + mine, "part of a copy");
  ASSERT_EQ(GiveToAnotherUser(dir_.path() / "OutData", theirs), owner);
  const struct {
    std::string language, warning;
  } cases[] = {
      {"C",
       "paraindent: paraindent.toml: warning: not used: owned by another user (" + owner + ")\n"},
      {"ja_JP.UTF-8",
       AsShownInMessages("paraindent: paraindent.toml: 警告: ほかのユーザー（" + owner +
                         "）のファイルなので、設定ファイルとして使いません\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    RunOptions options = Options({"a.txt"});
    options.language = c.language;
    const RunResult run = RunProgram(options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, c.warning);
    EXPECT_EQ(Get("OutData/a.txt"), IndentBytes + "\x82\xA0x\r\n" + IndentBytes + "\x82\xA0y\r\n");
  }
  EXPECT_TRUE(Exists("OutData/" + theirs));
  EXPECT_FALSE(Exists("OutData/" + mine));
}

/// Runs the shell command `command` in `folder` with the Unix sh, which
/// Wine starts as it starts any program, and waits for it; false where that
/// cannot be done (not Wine). Wine makes no Windows link, and shows a Unix
/// link, which it follows unseen, or a Unix FIFO under a name as Windows
/// shows what stands there: this is how a test puts one there.
bool RunUnixShell(const fs::path& folder, const std::wstring& command) {
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return false;
  // Wine does not wait for a Unix program to end: the file it makes last
  // says it has, looked for for ten seconds at most.
  const fs::path done = folder / "shell-done";
  std::wstring line = L"sh -c \"" + command + L" && : > shell-done\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.wstring().c_str(), &startup, &process)) {
    return false;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  for (int look = 0; look < 1000; ++look) {
    if (fs::exists(done)) return fs::remove(done);
    Sleep(10);
  }
  return false;
}

/// A link to nothing, `link` in `folder`: a Windows link made as a file's,
/// where the system lets one be made, or else, under Wine, a Unix one
/// (`unix_link`, `unix_target`); `made` is false where neither can be made.
/// Removed when it goes out of scope: Wine cannot see a Unix link that leads
/// nowhere, so cannot remove it either.
class LinkToNothing {
 public:
  LinkToNothing(const fs::path& folder, const std::wstring& link, const std::wstring& target,
                const std::wstring& unix_link, const std::wstring& unix_target)
      : folder_(folder), path_((folder / link).wstring()), unix_link_(unix_link) {
    if (CreateSymbolicLinkW(path_.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
      HANDLE link_itself = CreateFileW(
          path_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      windows_ = link_itself != INVALID_HANDLE_VALUE;
      if (windows_) CloseHandle(link_itself);
    }
    unix_ = !windows_ && RunUnixShell(folder, L"ln -s " + unix_target + L" " + unix_link);
  }
  ~LinkToNothing() {
    if (windows_) DeleteFileW(path_.c_str());
    if (unix_) RunUnixShell(folder_, L"rm " + unix_link_);
  }
  bool made() const { return windows_ || unix_; }

 private:
  fs::path folder_;
  std::wstring path_, unix_link_;
  bool windows_ = false, unix_ = false;
};

TEST_F(Paraindent, ALinkToNothingWhereAFolderIsMadeSaysSo) {
  // A link made as a file's, standing where OutData or a folder below it
  // goes, is followed as any link is, and said to lead nowhere.
  Put("a.txt", "\x82\xA0x\n");
  fs::create_directory(dir_.path() / "texts");
  Put("texts/a.txt", "\x82\xA0x\n");
  struct Case {
    std::wstring link, target, unix_link, unix_target;
    std::string input, message;
  } cases[] = {
      {L"OutData", L"missing", L"OutData", L"missing", "a.txt",
       "paraindent: OutData: a link to something that does not exist\n"},
      {L"OutData\\texts", L"..\\missing", L"OutData/texts", L"../missing", "texts\\a.txt",
       "paraindent: OutData/texts: a link to something that does not exist\n"},
  };
  for (const Case& c : cases) {
    if (c.link != L"OutData") fs::create_directory(dir_.path() / "OutData");
    const LinkToNothing link(dir_.path(), c.link, c.target, c.unix_link, c.unix_target);
    if (!link.made()) {
      GTEST_SKIP() << "no link can be made here: Windows needs developer mode or the right to "
                      "make links, and Wine makes none but a Unix one";
    }
    const std::string before = Tree();
    ExpectFailure(Run({c.input}), 1, c.message);
    EXPECT_EQ(Tree(), before) << c.input;
  }
}

TEST_F(Paraindent, APipeOrADeviceInAFolderIsPassedOver) {
  // As on POSIX, a folder stands for its regular files alone: a FIFO or a
  // device under a .txt name is no text, and not worth a message. Named,
  // it is refused.
  fs::create_directory(dir_.path() / "texts");
  Put("texts/a.txt", "\x82\xA0x\n");
  if (!RunUnixShell(dir_.path() / "texts", L"mkfifo fifo.txt && ln -s /dev/null null.txt")) {
    GTEST_SKIP() << "only Wine shows a pipe or a device in a folder, a Unix one";
  }
  // Wine cannot remove them: the shell does, at the end.
  const struct Remove {
    fs::path folder;
    ~Remove() { RunUnixShell(folder, L"rm fifo.txt null.txt"); }
  } remove{dir_.path() / "texts"};
  RunResult run = Run({"texts"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("OutData/texts/a.txt"), IndentBytes + "\x82\xA0x\r\n");
  EXPECT_FALSE(Exists("OutData/texts/fifo.txt"));
  EXPECT_FALSE(Exists("OutData/texts/null.txt"));
  for (const std::string name : {"texts\\fifo.txt", "texts\\null.txt"}) {
    ExpectFailure(Run({name}), 1, "paraindent: " + name + ": not a regular file\n");
  }
}

}  // namespace
