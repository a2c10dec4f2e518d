/*
 * Checks how a run started by root enters a game directory, takes on its owner's identity and
 * gives new files their group and mode. EnterGameDirectory comes first, since ActAsDirectoryOwner
 * takes no path and works on the directory entered. Giving up root cannot be undone within a
 * process, so those checks run in forked children that report by exit status. The tests build
 * their layouts with chown and are skipped unless root runs them.
 */
#include "core/files/file_rules.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/journal/dos_files.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

// In a child, so this process stays root: enters the directory, takes its
// owner's identity, and exits 0 when uid, gid and groups are as expected.
int IdentityTakenIn(const fs::path& dir, uid_t uid, gid_t gid, std::vector<gid_t> groups) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (EnterGameDirectory(dir.string()).status || ActAsDirectoryOwner().status) ::_exit(10);
    // Real, effective and saved ids are all compared: a saved id still at 0 would let the process
    // become root again.
    uid_t r, e, s;
    gid_t gr, ge, gs;
    ::getresuid(&r, &e, &s);
    ::getresgid(&gr, &ge, &gs);
    if (r != uid || e != uid || s != uid) ::_exit(11);
    if (gr != gid || ge != gid || gs != gid) ::_exit(12);
    std::vector<gid_t> have(64);
    have.resize(static_cast<std::size_t>(::getgroups(64, have.data())));
    ::_exit(have == groups ? 0 : 13);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // -1 stands for a child ended by a signal; 10 to 13 name the step that failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FileRulesTest : public GameDirTest {};

TEST_F(FileRulesTest, RootTakesTheIdentityOfTheDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root";
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
  };
  const Case cases[] = {
      // The user database's primary group, whatever the directory's group.
      {"a user of the database", 65534, 0, 65534, 65534, {65534}},
      {"a uid with no entry: the directory's group", 4242, 4343, 4242, 4343, {4343}},
      // The exit code 0 with root's own uid: nothing changed.
      {"root's own directory", 0, 4343, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path game = dir / ("game" + std::to_string(c.owner));
    fs::create_directory(game);
    ASSERT_EQ(::chown(game.c_str(), c.owner, c.group), 0);
    ::chmod(dir.c_str(), 0755);
    std::vector<gid_t> groups = c.groups;
    // Root's own directory changes nothing, so the groups to expect are those this process has
    // now. The first call asks only for their number, the second fills them in.
    if (c.owner == 0) {
      groups.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
      ::getgroups(static_cast<int>(groups.size()), groups.data());
    }
    EXPECT_EQ(IdentityTakenIn(game, c.uid, c.gid, groups), 0);
  }
}

// The path to the game directory as root walks it: a table of layouts.
TEST_F(FileRulesTest, RootWalksThePathAndFollowsOnlyLinksTheirOwnersMayMake) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root";
  // The refusal expected below says "belongs to nobody", so uid 65534 must have that name in the
  // user database.
  constexpr uid_t bbs = 65534, other = 4242;
  ::chmod(dir.c_str(), 0755);
  // The expected messages hold full paths, so a link on the way to the temporary directory must be
  // resolved beforehand.
  const fs::path base = fs::canonical(dir);
  const auto Folder = [&](const char* name, uid_t owner) {
    fs::create_directory(base / name);
    EXPECT_EQ(::chown((base / name).c_str(), owner, owner), 0);
  };
  // lchown changes the link itself and not what it leads to; the link's owner is what the walk
  // judges.
  const auto Link = [&](const char* name, const std::string& to, uid_t owner) {
    fs::create_symlink(to, base / name);
    EXPECT_EQ(::lchown((base / name).c_str(), owner, owner), 0);
  };
  for (const char* root : {"srv", "home", "var", "rootdir"}) Folder(root, 0);
  // Parents come before their children, because create_directory makes one level only.
  for (const char* board :
       {"srv/bbs", "srv/bbs/game", "srv/bbs/game2", "home/bbs", "home/bbs/game", "home/bbs/game2"})
    Folder(board, bbs);
  Folder("elsewhere", other);
  const std::string b = base.string();
  Link("var/bbs", b + "/srv/bbs", 0);
  Link("var/rootlink", b + "/rootdir", 0);
  Link("home/bbs/stump", b + "/srv/bbs/game", bbs);
  Link("home/bbs/relative", "../../srv/bbs/game", bbs);
  Link("home/bbs/evil", b + "/rootdir", bbs);
  Link("home/bbs/theirs", b + "/elsewhere", bbs);
  Link("home/bbs/hop", b + "/var/rootlink", bbs);
  Link("var/through", b + "/home/bbs/evil", 0);
  Link("home/bbs/loop", "loop", bbs);

  struct Case {
    std::string path;
    int status;
    std::string endsAt;  // allowed: the directory entered; refused: a part of the line
  };
  // A link of root's is followed, and so is the board's link to a directory the board owns. The
  // board's link to a directory of root's or of uid 4242 gives 77, also when a link of root's
  // comes before or after it in the chain. Status 2 is for a path that cannot be entered at all.
  // In the `..` case, stump leads to srv/bbs/game, whose parent is srv/bbs, hence srv/bbs/game2.
  const Case cases[] = {
      {b + "/srv/bbs/game", 0, "srv/bbs/game"},
      {b + "/home/bbs/game", 0, "home/bbs/game"},
      {"home/bbs/game", 0, "home/bbs/game"},       // relative: from the current directory
      {b + "/var/bbs/game", 0, "srv/bbs/game"},    // root's link
      {b + "/home/bbs/stump", 0, "srv/bbs/game"},  // the board's link to its own
      {b + "/home/bbs/relative", 0, "srv/bbs/game"},
      // `..` on the real directory: textually it would be home/bbs/game2.
      {b + "/home/bbs/stump/../game2", 0, "srv/bbs/game2"},
      {b + "/home/bbs/evil", 77,
       "stumpmaint: not following " + b +
           "/home/bbs/evil: the link belongs to nobody and leads "
           "to a directory of root's; to work there, pass -C " +
           b + "/rootdir"},
      {b + "/home/bbs/theirs", 77, "pass -C " + b + "/elsewhere"},
      {b + "/home/bbs/hop", 77, "not following " + b + "/home/bbs/hop:"},  // via root's link
      {b + "/var/through", 77,
       "not following " + b + "/home/bbs/evil:"},  // root's link to the board's
      {b + "/home/bbs/loop", 2, "cannot work in " + b + "/home/bbs/loop"},
      {b + "/home/bbs/missing/game", 2,
       "cannot work in " + b + "/home/bbs/missing: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // An earlier case has moved the current directory and set the game directory; both are reset
    // so that the relative path starts from base.
    fs::current_path(base);
    UseGameDirectory({});
    const StartProblem problem = EnterGameDirectory(c.path);
    EXPECT_EQ(problem.status, c.status) << problem.line;
    if (c.status == 0) {
      // Compares the directories themselves and not their spelling, so the way they were reached
      // does not matter.
      EXPECT_TRUE(fs::equivalent(".", base / c.endsAt)) << fs::current_path();
    } else {
      EXPECT_NE(problem.line.find(c.endsAt), std::string::npos) << problem.line;
    }
  }
  // With no path, the shell's $PWD, where it names the current directory:
  // the link the sysop's cd went through is judged as -C's would be.
  const char* pwd = std::getenv("PWD");
  // Copied, because setenv below may make the pointer from getenv invalid.
  const std::string saved = pwd ? pwd : "";
  for (const auto& [through, status] :
       {std::pair{"/home/bbs/evil", 77}, {"/home/bbs/stump", 0}, {"/var/bbs/game", 0}}) {
    SCOPED_TRACE(through);
    UseGameDirectory({});
    // Changing directory resolves the link, so "." alone is already rootdir or the game; only PWD
    // still tells of the link gone through.
    fs::current_path(b + through);
    ::setenv("PWD", (b + through).c_str(), 1);
    EXPECT_EQ(EnterGameDirectory(".").status, status);
  }
  ::setenv("PWD", (b + "/home/bbs/evil").c_str(), 1);  // names another directory: not used
  UseGameDirectory({});
  // PWD leads to rootdir while the current directory is the board's game, so the two disagree and
  // the refused link must play no part.
  fs::current_path(base / "home/bbs/game");
  EXPECT_EQ(EnterGameDirectory(".").status, 0);
  ::setenv("PWD", saved.c_str(), 1);
}

TEST_F(FileRulesTest, RootsGroupIsNeverTakenForAnotherOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root";
  ::chmod(dir.c_str(), 0755);
  const fs::path game = dir / "game";
  fs::create_directory(game);
  // Uid 4242 is taken to have no user entry, which leaves only the directory's group to go by, and
  // that is root's.
  ASSERT_EQ(::chown(game.c_str(), 4242, 0), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (EnterGameDirectory(game.string()).status) ::_exit(10);
    // The child exits 0 only if the status and the whole line match and it still has root's ids: a
    // refusal must not leave the identity half changed.
    const StartProblem problem = ActAsDirectoryOwner();
    ::_exit(problem.status == kExitNotPermitted &&
                    problem.line ==
                        "stumpmaint: not acting as the directory's owner (uid 4242): it has no "
                        "user entry and the directory's group is root's; give the directory the "
                        "board's group" &&
                    ::getegid() == 0 && ::geteuid() == 0
                ? 0
                : 11);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// What a root run makes in a directory the game's group writes, with a
// umask that would let anyone write it.
TEST_F(FileRulesTest, AFileMadeTakesTheGroupAndGroupWriteOfTheGamesFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root";
  struct Case {
    const char* what;
    mode_t directoryMode;
    gid_t configGroup;  // 0: no CONFIG.PVL
    mode_t configMode;
    gid_t group;
    mode_t mode;
  };
  // 02775 has the set-group-ID bit, so a new file starts with the directory's group 4343; the 4444
  // case shows CONFIG.PVL's group winning over that. The last directory lacks the bit, so the file
  // keeps the process's group 0.
  const Case cases[] = {
      {"CONFIG.PVL group-writable", 02775, 4343, 0664, 4343, 0664},
      {"CONFIG.PVL of another group, not group-writable", 02775, 4444, 0644, 4444, 0644},
      {"no CONFIG.PVL: the directory's", 02775, 0, 0, 4343, 0664},
      {"a directory no group writes: as made, but others' write", 0755, 0, 0, 0, 0664},
  };
  // With no umask, a missing write bit for others in the result can only be the code's doing. The
  // old mask is put back at the end.
  const mode_t umask = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A CONFIG.PVL left from the case before would decide this one's group and mode, and ZED.DAT
    // has to be made anew.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    ASSERT_EQ(::chown(".", 0, 4343), 0);
    ::chmod(".", c.directoryMode);
    if (c.configGroup) {
      WriteText("CONFIG.PVL", "Board\r\n");
      ASSERT_EQ(::chown("CONFIG.PVL", 0, c.configGroup), 0);
      ::chmod("CONFIG.PVL", c.configMode);
    }
    CreateWhole("ZED.DAT", Bytes(10, 1));
    struct stat st {};
    ASSERT_EQ(::stat("ZED.DAT", &st), 0);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
  ::umask(umask);
}

}  // namespace
