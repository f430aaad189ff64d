// A folder that two users share: what one of them plants there must never
// turn the other's run against the other's own files. The victim runs the
// program as one user, the planter's files belong to another; the tests need
// root to be both, and two users made for them (tests/add-test-users.sh).

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/e2e_fixture.h"

namespace {

constexpr char OwnerName[] = "paraindent-owner";
// 吾輩は猫である。名前はまだ無い。 in Shift_JIS: Japanese enough that no
// run warns of its encoding.
const std::string Line =
    "\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f"
    "\x82\xcd\x82\xdc\x82\xbe\x96\xb3\x82\xa2\x81\x42";
const std::string IndentedLine = IndentBytes + Line + "\r\n";
constexpr char OtherName[] = "paraindent-other";

struct User {
  uid_t uid = 0;
  gid_t gid = 0;
};

bool FindUser(const char* name, User* user) {
  const struct passwd* entry = getpwnam(name);
  if (!entry) return false;
  *user = User{entry->pw_uid, entry->pw_gid};
  return true;
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    if (!FindUser(OwnerName, &owner_) || !FindUser(OtherName, &other_)) {
      GTEST_SKIP() << "no users " << OwnerName << " and " << OtherName
                   << ": bash tests/add-test-users.sh makes them";
    }
    // Every folder on the way must be open to both users: the build tree may
    // be in a private home, so the program is copied out of it.
    fs::permissions(base_.path(), fs::perms(0755));
    fs::create_directory(base_.path() / "bin");
    program_ = base_ / "bin/paraindent";
    // PARAINDENT_UNDER_TEST names another build to try the attacks on.
    const char* under_test = std::getenv("PARAINDENT_UNDER_TEST");
    fs::copy_file(under_test ? under_test : ProgramPath(), program_);
    fs::permissions(program_, fs::perms(0755));
    // The owner's home: private, with what a planted link would aim at.
    home_ = base_ / "home";
    MakeFolder(home_, owner_, 0700);
    MakeFolder(home_ + "/config", owner_, 0700);
    MakePrivateFiles();
    // The team folder both may write to, and the owner's project in it,
    // which the team may write to as well.
    shared_ = base_ / "shared";
    MakeFolder(shared_, owner_, 02777);
    project_ = shared_ + "/proj";
    MakeFolder(project_, owner_, 02777);
    MakeFile(project_ + "/story.txt", Line + "\n", owner_, 0644);
  }

  /// The owner's private files, made anew, so that one case's harm does not
  /// show in the next.
  void MakePrivateFiles() {
    fs::remove_all(home_ + "/Documents");
    fs::remove_all(home_ + "/.ssh");
    MakeFolder(home_ + "/Documents", owner_, 0700);
    MakeFile(home_ + "/Documents/thesis.txt", "THESIS\n", owner_, 0600);
    MakeFolder(home_ + "/.ssh", owner_, 0700);
    MakeFile(home_ + "/.ssh/id_ed25519", "PRIVATE KEY\n", owner_, 0600);
  }

  void MakeFolder(const std::string& path, const User& user, mode_t mode) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), user.uid, user.gid), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  void MakeFile(const std::string& path, const std::string& bytes, const User& user, mode_t mode) {
    WriteBytesToFile(path, bytes);
    ASSERT_EQ(lchown(path.c_str(), user.uid, user.gid), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  void MakeLink(const std::string& path, const std::string& target, const User& user) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), user.uid, user.gid), 0) << path;
  }

  /// Runs the program as the owner (or as root), in `folder`, with the
  /// owner's home and settings.
  RunResult RunAs(const User* user, const std::string& folder,
                  const std::vector<std::string>& arguments) {
    RunOptions options;
    options.program = program_;
    options.directory = folder;
    options.arguments = arguments;
    if (user) {
      options.user = static_cast<int>(user->uid);
      options.group = static_cast<int>(user->gid);
    }
    options.environment = {{"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/config"}};
    return RunProgram(options);
  }
  RunResult RunAsOwner(const std::string& folder, const std::vector<std::string>& arguments) {
    return RunAs(&owner_, folder, arguments);
  }

  /// The owner's private files, as they were made.
  void ExpectOwnersFilesIntact() {
    EXPECT_EQ(ReadBytesFromFile(home_ + "/Documents/thesis.txt"), "THESIS\n");
    EXPECT_EQ(ReadBytesFromFile(home_ + "/.ssh/id_ed25519"), "PRIVATE KEY\n");
    EXPECT_EQ(ListTree(home_ + "/Documents"), "thesis.txt (7)\n");
  }

  struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
  }

  ScratchDir base_;
  User owner_, other_;
  std::string program_, home_, shared_, project_;
};

std::string Uid(const User& user) { return std::to_string(user.uid); }

TEST_F(SharedFolder, LinksAnotherUserPlantedAreNotFollowed) {
  const User* const as_root = nullptr;
  const auto plant_out_data_link = [&] {
    MakeLink(project_ + "/OutData", home_, other_);
    MakeFolder(project_ + "/Documents", other_, 0755);
    MakeFile(project_ + "/Documents/thesis.txt", "PLANTED\n", other_, 0644);
  };
  // Once for each file the walk finds: the planted one and story.txt.
  const std::string out_data_refused = project_ + "/OutData: a link owned by another user (uid " +
                                       Uid(other_) + "); it is not followed\n" + project_ +
                                       "/OutData: a link owned by another user (uid " +
                                       Uid(other_) + "); it is not followed\n";
  struct Case {
    const char* what;
    std::function<void()> plant;
    bool by_root;  // run by root rather than the owner
    std::vector<std::string> arguments;
    std::string message;               // after "paraindent: "
    std::vector<std::string> written;  // below the project's OutData
  } cases[] = {
      {"OutData a link to the owner's home, Documents/thesis.txt planted",
       plant_out_data_link,
       false,
       {project_},
       out_data_refused,
       {}},
      {"the same, run by root", plant_out_data_link, true, {project_}, out_data_refused, {}},
      {"a link below OutData, to the owner's Documents",
       [&] {
         MakeFolder(project_ + "/OutData", owner_, 0755);
         MakeLink(project_ + "/OutData/Documents", home_ + "/Documents", other_);
         MakeFolder(project_ + "/Documents", other_, 0755);
         MakeFile(project_ + "/Documents/thesis.txt", "PLANTED\n", other_, 0644);
       },
       false,
       {project_},
       project_ + "/OutData/Documents: a link owned by another user (uid " + Uid(other_) +
           "); it is not followed\n",
       {"Documents", "story.txt"}},
      {"a .txt link to the owner's private key, in a folder walked",
       [&] { MakeLink(project_ + "/appendix.txt", home_ + "/.ssh/id_ed25519", other_); },
       false,
       {project_},
       project_ + "/appendix.txt: a link owned by another user (uid " + Uid(other_) +
           "); it is not followed\n",
       {"story.txt"}},
      {"the same link named on the command line",
       [&] { MakeLink(project_ + "/appendix.txt", home_ + "/.ssh/id_ed25519", other_); },
       false,
       {"appendix.txt", "story.txt"},
       "appendix.txt: a link owned by another user (uid " + Uid(other_) + "); it is not followed\n",
       {"story.txt"}},
      {"the owner's own link, moved into OutData's place by the other user",
       [&] {
         MakeLink(project_ + "/docs", home_ + "/Documents", owner_);
         ASSERT_EQ(rename((project_ + "/docs").c_str(), (project_ + "/OutData").c_str()), 0);
         MakeFile(project_ + "/thesis.txt", "PLANTED\n", other_, 0644);
       },
       false,
       {project_},
       project_ + "/OutData: a link in a folder anyone may write to; it is not followed\n" +
           project_ + "/OutData: a link in a folder anyone may write to; it is not followed\n",
       {}},
      {"a folder on the way to a name is another user's link",
       [&] { MakeLink(project_ + "/drafts", home_ + "/Documents", other_); },
       false,
       {"drafts/thesis.txt"},
       "drafts/thesis.txt: drafts is a link owned by another user (uid " + Uid(other_) +
           "); it is not followed\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakePrivateFiles();
    fs::remove_all(project_);
    MakeFolder(project_, owner_, 02777);
    MakeFile(project_ + "/story.txt", Line + "\n", owner_, 0644);
    c.plant();
    const RunResult run = RunAs(c.by_root ? as_root : &owner_, project_, c.arguments);
    EXPECT_EQ(run.exit_status, 1) << run.err;
    std::string expected;
    for (std::size_t at = 0; at < c.message.size();) {
      const std::size_t end = c.message.find('\n', at) + 1;
      expected += "paraindent: " + c.message.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(run.err, expected);
    ExpectOwnersFilesIntact();
    for (const std::string& name : c.written) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(project_ + "/OutData/" + name))) << name;
    }
    if (fs::is_directory(fs::symlink_status(project_ + "/OutData"))) {
      EXPECT_FALSE(fs::exists(project_ + "/OutData/appendix.txt"));
    }
  }
}

TEST_F(SharedFolder, TheOwnersOwnLinksAreFollowed) {
  // In a folder of the owner's own, which no one else may add to.
  const std::string mine = base_ / "mine", elsewhere = base_ / "out";
  MakeFolder(mine, owner_, 0755);
  MakeFile(mine + "/story.txt", Line + "\n", owner_, 0644);
  MakeFolder(elsewhere, owner_, 0700);
  MakeLink(mine + "/OutData", elsewhere, owner_);
  MakeFile(home_ + "/notes.txt", Line + "\n", owner_, 0600);
  MakeLink(mine + "/notes.txt", home_ + "/notes.txt", owner_);
  // Root's links are trusted too: root could change anything anyway.
  MakeFile(base_ / "rules.txt", Line + "\n", owner_, 0644);
  MakeLink(mine + "/rules.txt", base_ / "rules.txt", User{0, 0});
  const RunResult run = RunAsOwner(mine, {"notes.txt", "rules.txt", mine});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytesFromFile(elsewhere + "/notes.txt"), IndentedLine);
  EXPECT_EQ(ReadBytesFromFile(elsewhere + "/rules.txt"), IndentedLine);
  EXPECT_EQ(ReadBytesFromFile(elsewhere + "/story.txt"), IndentedLine);
}

TEST_F(SharedFolder, ACopyIsNeverMoreOpenThanItsInput) {
  struct Case {
    const char* what;
    mode_t input;
    const User* earlier_owner;  // null: no earlier output
    mode_t earlier;
    mode_t expected;
  } cases[] = {
      {"a first copy of a private manuscript", 0600, nullptr, 0, 0600},
      {"a first copy of a shared one, execute bits left out", 0755, nullptr, 0, 0644},
      {"another user's earlier copy, readable by all, lends nothing", 0600, &other_, 0666, 0600},
      {"the owner's earlier copy, from before the input was made private", 0600, &owner_, 0644,
       0600},
      {"the owner's earlier copy keeps its narrower bits", 0644, &owner_, 0640, 0640},
  };
  // A first copy's bits are under the umask, which the run inherits.
  const mode_t mask = umask(0);
  umask(mask);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(project_ + "/OutData");
    // OutData made by the other user, open to all, as in a team folder.
    MakeFolder(project_ + "/OutData", other_, 0777);
    ASSERT_EQ(chmod((project_ + "/story.txt").c_str(), c.input), 0);
    if (c.earlier_owner)
      MakeFile(project_ + "/OutData/story.txt", "old\n", *c.earlier_owner, c.earlier);
    const RunResult run = RunAsOwner(project_, {"story.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const struct stat copy = Stat(project_ + "/OutData/story.txt");
    const bool first = !c.earlier_owner || c.earlier_owner == &other_;
    EXPECT_EQ(copy.st_mode & 07777, first ? c.expected & ~mask : c.expected);
    EXPECT_EQ(copy.st_uid, owner_.uid);
    EXPECT_EQ(ReadBytesFromFile(project_ + "/OutData/story.txt"), IndentedLine);
  }
}

TEST_F(SharedFolder, FoldersOfAnotherUsersLendTheirReadersNothing) {
  // Whoever may read a copy may read its input: whatever another user's
  // OutData gives the files made in it (its group, its access list), and
  // wherever in OutData the copy of a private folder's file goes.
  const auto other_can_read = [&](const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(other_.gid) != 0 || setuid(other_.uid) != 0)
        _exit(2);
      _exit(open(path.c_str(), O_RDONLY) >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "cannot act as the other user";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  // A default access list giving the other user everything in the folder:
  // the system's binary form, a header and (tag, permissions, id) entries
  // in the order of their tags.
  const auto grant_other_by_default = [&](const std::string& folder) {
    std::string list("\x02\x00\x00\x00", 4);
    const auto entry = [&list](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
      for (int i = 0; i < 2; ++i) list += static_cast<char>(tag >> (8 * i));
      for (int i = 0; i < 2; ++i) list += static_cast<char>(permissions >> (8 * i));
      for (int i = 0; i < 4; ++i) list += static_cast<char>(id >> (8 * i));
    };
    entry(0x01, 7, 0xffffffff);  // the file's owner
    entry(0x02, 7, other_.uid);  // the other user
    entry(0x04, 7, 0xffffffff);  // the file's group
    entry(0x10, 7, 0xffffffff);  // the mask
    entry(0x20, 7, 0xffffffff);  // everyone else
    return setxattr(folder.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) == 0;
  };
  const std::string diary = project_ + "/diary.txt";
  struct Case {
    const char* what;
    std::function<bool()> plant;  // false: this file system cannot do it
    std::vector<std::string> arguments;
    std::string input, copy;  // what the other user may not read, and its copy
    mode_t mode;              // the copy's, or 0 for any that keeps them out
  } cases[] = {
      {"another user's OutData, set-group-ID with their group",
       [&] {
         MakeFolder(project_ + "/OutData", other_, 02777);
         return true;
       },
       {"diary.txt"},
       diary,
       project_ + "/OutData/diary.txt",
       0600},
      {"the same, a manuscript all may read keeps its bits, never its group more than all",
       [&] {
         MakeFolder(project_ + "/OutData", other_, 02777);
         return chmod(diary.c_str(), 0664) == 0;
       },
       {"diary.txt"},
       "",
       project_ + "/OutData/diary.txt",
       0644},
      {"another user's OutData, with an access list giving them all by default",
       [&] {
         MakeFolder(project_ + "/OutData", other_, 0777);
         return grant_other_by_default(project_ + "/OutData");
       },
       {"diary.txt"},
       diary,
       project_ + "/OutData/diary.txt",
       0},
      {"a private folder's file, its copy in a folder made for it",
       [&] {
         MakeFolder(project_ + "/private", owner_, 0700);
         MakeFile(project_ + "/private/notes.txt", Line + "\n", owner_, 0644);
         return true;
       },
       {"private"},
       project_ + "/private/notes.txt",
       project_ + "/OutData/private/notes.txt",
       0},
      {"the same, in a folder another user made for it beforehand",
       [&] {
         MakeFolder(project_ + "/private", owner_, 0700);
         MakeFile(project_ + "/private/notes.txt", Line + "\n", owner_, 0644);
         MakeFolder(project_ + "/OutData", other_, 0777);
         MakeFolder(project_ + "/OutData/private", other_, 0777);
         return true;
       },
       {"private"},
       project_ + "/private/notes.txt",
       project_ + "/OutData/private/notes.txt",
       0},
      {"a folder made below their set-group-ID OutData, listed by nobody the input's is not",
       [&] {
         MakeFolder(project_ + "/private", owner_, 0750);
         MakeFile(project_ + "/private/notes.txt", Line + "\n", owner_, 0640);
         MakeFolder(project_ + "/OutData", other_, 02777);
         return true;
       },
       {"private"},
       project_ + "/private",
       project_ + "/OutData/private",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(project_ + "/OutData");
    fs::remove_all(project_ + "/private");
    MakeFile(diary, Line + "\n", owner_, 0640);
    if (!c.plant()) {
      std::printf("skipped: %s (no access lists on this file system)\n", c.what);
      continue;
    }
    const RunResult run = RunAsOwner(project_, c.arguments);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    ASSERT_TRUE(fs::exists(c.copy));
    if (!c.input.empty()) {
      EXPECT_FALSE(other_can_read(c.input)) << "the case shows nothing";
      EXPECT_FALSE(other_can_read(c.copy));
    }
    if (c.mode != 0) {
      EXPECT_EQ(Stat(c.copy).st_mode & 0777, c.mode);
    }
  }
}

TEST_F(SharedFolder, SettingsFilesOfOtherUsersAreNotObeyed) {
  // The owner's folder in the team folder, and the owner's own settings,
  // which keep empty lines; the one planted above asks for UTF-16.
  const std::string mine = shared_ + "/mine";
  MakeFolder(mine, owner_, 0755);
  MakeFile(mine + "/a.txt", Line + "\n\n" + Line + "\n", owner_, 0644);
  MakeFolder(home_ + "/config/paraindent", owner_, 0700);
  MakeFile(home_ + "/config/paraindent/paraindent.toml", "blank-lines = \"keep\"\n", owner_, 0600);
  const std::string planted = shared_ + "/paraindent.toml";
  const std::string owners_copy = IndentedLine + "\r\n" + IndentedLine;
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string warning;  // "" when the planted file is obeyed
  } cases[] = {
      {"a file of another user's",
       [&] { MakeFile(planted, "encoding = \"utf-16le\"\n", other_, 0644); },
       "not used: owned by another user (uid " + Uid(other_) + ")"},
      {"a file of another user's that the owner cannot read",
       [&] { MakeFile(planted, "encoding = \"utf-16le\"\n", other_, 0600); },
       "not used: owned by another user (uid " + Uid(other_) + ")"},
      {"a folder", [&] { MakeFolder(planted, other_, 0755); }, "not used: Is a directory"},
      {"a FIFO",
       [&] {
         ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0);
         ASSERT_EQ(lchown(planted.c_str(), other_.uid, other_.gid), 0);
       },
       "not used: not a regular file"},
      {"a dangling link of another user's", [&] { MakeLink(planted, "nowhere.toml", other_); },
       "not used: a link owned by another user (uid " + Uid(other_) + ")"},
      // The owner's own, in a folder anyone may rename things into.
      {"a link of the owner's own", [&] { MakeLink(planted, home_ + "/notes.toml", owner_); },
       "not used: a link in a folder anyone may write to; it is not followed"},
      {"a file of the owner's own",
       [&] { MakeFile(planted, "encoding = \"utf-16le\"\n", owner_, 0600); },
       "not used: it is in a folder anyone may write to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(planted);
    fs::remove_all(mine + "/OutData");
    c.plant();
    const RunResult run = RunAsOwner(mine, {"a.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "paraindent: " + planted + ": warning: " + c.warning + "\n");
    EXPECT_EQ(ReadBytesFromFile(mine + "/OutData/a.txt"), owners_copy);
    // -q silences the warning, not the rule.
    const RunResult quiet = RunAsOwner(mine, {"-q", "a.txt"});
    EXPECT_EQ(quiet.exit_status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
  }
  // Root's, or the owner's own, in a folder no one else may write to, is
  // obeyed as it always was.
  fs::remove_all(planted);
  for (const User& user : {User{0, 0}, owner_}) {
    fs::remove_all(mine + "/paraindent.toml");
    MakeFile(mine + "/paraindent.toml", "blank-lines = \"drop\"\nencoding = \"shift_jis\"\n", user,
             0644);
    const RunResult run = RunAsOwner(mine, {"a.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytesFromFile(mine + "/OutData/a.txt"), IndentedLine + IndentedLine);
  }
}

TEST_F(SharedFolder, AFolderSwappedForALinkDuringAWalkIsNeverRead) {
  // The other user flips a sub-folder of the project with a link to the
  // owner's Documents as fast as it can, each flip in one step, while the
  // owner formats the project again and again. Whenever the flip falls, no
  // run may read the owner's thesis into the project's OutData.
  MakeFolder(project_ + "/sub", owner_, 0777);
  MakeFile(project_ + "/sub/thesis.txt", Line + "\n", owner_, 0644);
  MakeLink(project_ + "/swap", home_ + "/Documents", other_);
  const std::string sub = project_ + "/sub", swap = project_ + "/swap";
  struct Flipper {
    std::atomic<bool> stop{false};
    std::atomic<long> flips{0};
    std::thread thread;
    ~Flipper() {  // also when an assertion below ends the test early
      stop = true;
      thread.join();
    }
  } flipper;
  flipper.thread = std::thread([&] {
    while (!flipper.stop) {
      if (renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) != 0) break;
      ++flipper.flips;
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0, read_sub = 0;
  for (; std::chrono::steady_clock::now() < deadline; ++runs) {
    const RunResult run = RunAsOwner(project_, {project_});
    ASSERT_LE(run.exit_status, 1) << run.err;
    std::error_code none_yet;  // a run that wrote nothing made no OutData
    for (const auto& entry : fs::recursive_directory_iterator(project_ + "/OutData", none_yet)) {
      if (!entry.is_regular_file()) continue;
      ASSERT_EQ(ReadBytesFromFile(entry.path().string()), IndentedLine)
          << entry.path() << " in run " << runs << ": " << run.err;
      read_sub += entry.path().parent_path().filename() == "sub";
    }
    fs::remove_all(project_ + "/OutData");
  }
  ExpectOwnersFilesIntact();
  EXPECT_GT(flipper.flips, 0);
  EXPECT_GT(runs, 0);
  std::printf("%d runs, %d read the sub-folder, %ld flips\n", runs, read_sub, flipper.flips.load());
}

}  // namespace
