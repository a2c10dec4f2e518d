// restore as a sysop runs it after a reset: every file back as the reset
// found it, owner, group and mode included, as root in the board's own
// directory; links the board plants lead nowhere; a file changed since is
// not overwritten without --force; a run killed at any call is finished or
// undone by the next; a backup of an older release goes back by name.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/backup_league.h"
#include "cli/command_child.h"
#include "cli/commands.h"
#include "core/reset/backup_restore.h"
#include "core/game_directory.h"
#include "core/journal/journal.h"
#include "core/reset/reset_journal.h"
#include "faults/fault_fixture.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const fs::path kRoot{std::string(kBackupRootName)};

// Files of several modes, as a board's directory holds them.
void LayLeague() {
  LayBackupLeague();
  ::chmod("LIONS.DAT", 0640);
  ::chmod("TIGERS.DAT", 0660);
  ::chmod("LIONS.MSG", 0600);
}

// Each game file (the backup root left out): bytes, mode, owner, group.
std::map<std::string, std::string> Files() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename();
    if (name == kRoot.string()) continue;
    struct stat st {};
    EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
    std::string what = S_ISLNK(st.st_mode) ? "link to " + fs::read_symlink(e.path()).string()
                                           : std::to_string(Fnv1a64(ReadBytes(e.path())));
    files[name] = what + " mode " + std::to_string(st.st_mode & 07777) + " " +
                  std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  }
  return files;
}

std::string OnlyBackup() {
  const auto e = fs::directory_iterator(kRoot);
  EXPECT_NE(e, fs::directory_iterator());
  return e->path().filename();
}

class RestoreRuns : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    // Open to the board's account, as the path to a game directory is.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }
  void Lay() override { LayLeague(); }
  // The game directory and its files the board's (nobody:nogroup 0755).
  static void BoardOwns() {
    for (const auto& e : fs::directory_iterator("."))
      ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chown(".", kNobody, kNogroup), 0);
  }
  void Reset() {
    const ChildRun reset = RunInChild({"reset", "--yes", "--quiet"});
    ASSERT_EQ(reset.status, 0) << reset.err;
  }
};

// Run as root in the board's directory: every file comes back byte for
// byte with its owner, group and mode; one root's file the board may not
// give root is the board's, and said so; a second restore is a no-op.
TEST_F(RestoreRuns, EveryFileComesBackAsTheResetFoundIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root to play root and nobody";
  BoardOwns();
  ASSERT_EQ(::lchown("CHAMP.PVL", 0, 0), 0);
  const auto before = Files();
  Reset();
  ASSERT_NE(Files(), before);
  const ChildRun restore = RunInChild({"restore", "--last", "--yes"});
  ASSERT_EQ(restore.status, 0) << restore.err;
  auto expected = before;
  expected["CHAMP.PVL"].replace(expected["CHAMP.PVL"].rfind(' '), std::string::npos,
                                " 65534:65534");
  EXPECT_EQ(Files(), expected);
  EXPECT_NE(restore.err.find("CHAMP.PVL goes back as 65534:65534, not 0:0"), std::string::npos)
      << restore.err;
  EXPECT_NE(restore.out.find("restore: 7 files put back from "), std::string::npos) << restore.out;

  const ChildRun again = RunInChild({"restore", "--last", "--yes"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("restore: 0 files put back from "), std::string::npos) << again.out;
  EXPECT_EQ(Files(), expected);
  EXPECT_FALSE(fs::exists(std::string(kRestoreJournalName)));
  EXPECT_FALSE(fs::exists(kRoot / ".restoring"));
}

// The board plants links: in place of a file the restore puts back (to a
// file of root's outside) and in the backup (to a secret). Nothing outside
// is written or read into the directory.
TEST_F(RestoreRuns, PlantedLinksLeadNowhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root to play root and nobody";
  const fs::path rootFile = dir / "ROOTFILE", secret = dir / "SECRET";
  WriteText(rootFile, "root's own");
  WriteText(secret, "root's secret");
  ::chmod(secret.c_str(), 0600);
  BoardOwns();
  Reset();
  const std::string folder = OnlyBackup();
  fs::create_symlink(rootFile, "LIONS.DAT");
  ASSERT_EQ(::lchown("LIONS.DAT", kNobody, kNogroup), 0);
  fs::create_symlink(secret, kRoot / folder / "LEAK.DAT");
  ASSERT_EQ(::lchown((kRoot / folder / "LEAK.DAT").c_str(), kNobody, kNogroup), 0);
  const auto planted = Files();

  const ChildRun refused = RunInChild({"restore", folder, "--yes"});
  EXPECT_EQ(refused.status, kExitProblem);
  EXPECT_NE(refused.err.find("Nothing was restored:\nstumpmaint: LIONS.DAT is a link now"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Files(), planted);

  const ChildRun forced = RunInChild({"restore", folder, "--yes", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_FALSE(fs::is_symlink("LIONS.DAT"));
  EXPECT_EQ(ReadText(rootFile), "root's own");
  EXPECT_FALSE(fs::exists("LEAK.DAT")) << "only what the manifest names goes back";

  // A file of the backup replaced by a link: the backup is not whole.
  fs::remove(kRoot / folder / "CHAMP.PVL");
  fs::create_symlink(secret, kRoot / folder / "CHAMP.PVL");
  ASSERT_EQ(::lchown((kRoot / folder / "CHAMP.PVL").c_str(), kNobody, kNogroup), 0);
  fs::remove("CHAMP.PVL");
  const auto before = Files();
  const ChildRun linked = RunInChild({"restore", folder, "--yes", "--force"});
  EXPECT_EQ(linked.status, kExitProblem);
  EXPECT_NE(linked.err.find("CHAMP.PVL in the backup is missing or not an ordinary file"),
            std::string::npos)
      << linked.err;
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(ReadText(secret), "root's secret");
}

// A team the game changed since the reset, and a team file created since
// under a name the reset deleted: refused, each named, until --force.
TEST_F(RestoreRuns, AFileChangedSinceIsNotOverwrittenWithoutForce) {
  const auto before = Files();
  Reset();
  std::vector<TeamRecord> played = ReadTeamFile("TIGERS.DAT");
  played[0].GamesWon = 3;
  WriteRecords("TIGERS.DAT", played);
  WriteTeamFile("LIONS.DAT", LeagueTeam('N', ""), "New Lions");
  const auto changed = Files();

  const ChildRun refused = RunInChild({"restore", "--last", "--yes"});
  EXPECT_EQ(refused.status, kExitProblem);
  EXPECT_NE(refused.err.find("LIONS.DAT was created since the reset (--force overwrites it)"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("TIGERS.DAT has changed since the reset (--force overwrites it)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Files(), changed);
  const ChildRun dry = RunInChild({"restore", "--last", "--dry-run", "--force"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find("would restore TIGERS.DAT\n"), std::string::npos) << dry.out;
  EXPECT_EQ(Files(), changed);

  const ChildRun forced = RunInChild({"restore", "--last", "--yes", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(Files(), before);

  // A deleted file the backup lacks (its step was skipped: the file had been
  // replaced since the plan) is named, and the rest still goes back.
  fs::remove(kRoot / OnlyBackup() / "LIONS.MSG");
  fs::remove("LIONS.MSG");
  fs::remove("CHAMP.PVL");
  const ChildRun skipped = RunInChild({"restore", "--last", "--yes"});
  EXPECT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_NE(skipped.err.find("LIONS.MSG is not in the backup (the reset left it alone)"),
            std::string::npos)
      << skipped.err;
  EXPECT_FALSE(fs::exists("LIONS.MSG"));
  EXPECT_EQ(ReadText("CHAMP.PVL"), "messages of CHAMP.PVL");
}

bool Changes(SystemCall call) {
  return call == SystemCall::Write || call == SystemCall::Flush || call == SystemCall::Truncate ||
         call == SystemCall::Rename || call == SystemCall::Unlink ||
         call == SystemCall::MakeDirectory || call == SystemCall::ChangeAttributes;
}

// Killed at every call that changes something: the next run that may
// write removes what it staged, or finishes it; never half of one.
TEST_F(RestoreRuns, KilledAtAnyCallTheNextRunFinishesOrUndoesIt) {
  const auto before = Files();
  Reset();
  const auto afterReset = Files();
  const auto counted = [](SystemCall call, std::string_view) { return Changes(call); };
  const int calls = CountedCalls({"restore", "--last", "--yes"}, counted);
  ASSERT_GT(calls, 8);
  int undone = 0, finished = 0;
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed at change " + std::to_string(n) + " of " + std::to_string(calls));
    Fresh("game");
    Reset();
    const ChildRun killed = RunInChild({"restore", "--last", "--yes"}, KillAtCall(n, counted));
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    const bool staged = fs::exists(kRoot / ".restoring");
    const bool decided = fs::exists(std::string(kRestoreJournalName));
    const ChildRun next = RunInChild({"config", "--grace-days", "14"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(fs::exists(std::string(kRestoreJournalName)));
    EXPECT_FALSE(fs::exists(kRoot / ".restoring"));
    const auto now = Files();
    if (now == afterReset) {
      EXPECT_EQ(next.err.find("finished an interrupted restore"), std::string::npos);
      if (staged && !decided) {
        EXPECT_NE(next.err.find("a restore cut short before it began"), std::string::npos)
            << next.err;
      }
      ++undone;
      continue;
    }
    EXPECT_EQ(now, before);
    ++finished;
  }
  EXPECT_GT(undone, 0);
  EXPECT_GT(finished, 0);
}

// A failure (EIO) at any change before the restore is decided changes
// nothing at all and says "Nothing was restored".
TEST_F(RestoreRuns, AFailureBeforeItIsDecidedChangesNothing) {
  Reset();
  const auto afterReset = Files();
  const ChildRun failed =
      RunInChild({"restore", "--last", "--yes"}, [](SystemCall call, std::string_view name) {
        return call == SystemCall::Write && name.find("TIGERS.DAT") != std::string_view::npos;
      });
  EXPECT_EQ(failed.status, kExitProblem);
  EXPECT_NE(failed.err.find("Nothing was restored:"), std::string::npos) << failed.err;
  EXPECT_EQ(Files(), afterReset);
  EXPECT_FALSE(fs::exists(kRoot / ".restoring"));
}

// A reset cut short after it was decided is finished first, then its own
// backup goes back.
TEST_F(RestoreRuns, APendingResetIsFinishedFirst) {
  const auto before = Files();
  const ChildRun killed = RunInChild({"reset", "--yes"}, [](SystemCall call, std::string_view) {
    if (call == SystemCall::Rename) ::kill(::getpid(), SIGKILL);
    return false;
  });
  ASSERT_EQ(killed.status, 128 + SIGKILL);
  const ChildRun restore = RunInChild({"restore", "--last", "--yes"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_NE(restore.err.find("finished an interrupted reset"), std::string::npos) << restore.err;
  EXPECT_EQ(Files(), before);
}

// A backup of an older release (no manifest): its files by name and bytes,
// the acting user's, never writable by others; --list tells it apart.
TEST_F(RestoreRuns, ABackupWithoutAManifestGoesBackByName) {
  const std::string folder = "2026-12-21T04-00-00Z";
  fs::create_directories(kRoot / folder);
  fs::permissions(kRoot, fs::perms::owner_all);
  fs::permissions(kRoot / folder, fs::perms::owner_all);
  WriteText(kRoot / folder / "OLD.DAT", "an old team's bytes");
  ::chmod((kRoot / folder / "OLD.DAT").c_str(), 0600);
  const ChildRun list = RunInChild({"restore", "--list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, folder +
                          "  1 files, 19 bytes, no manifest; a restore puts back 1, 0 changed "
                          "since, 0 already as in it\n");
  const mode_t mask = ::umask(0002);
  const ChildRun restore = RunInChild({"restore", folder, "--yes"});
  ::umask(mask);
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(ReadText("OLD.DAT"), "an old team's bytes");
  struct stat st {};
  ASSERT_EQ(::stat("OLD.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  // Changed since: no manifest tells the reset's change from a later one.
  WriteText("OLD.DAT", "played since");
  EXPECT_EQ(RunInChild({"restore", folder, "--yes"}).status, kExitProblem);
  EXPECT_EQ(ReadText("OLD.DAT"), "played since");
}

// Opening the directory to write creates a missing CONFIG.PVL: a refused
// restore must not, and a restore must not take that one for a change.
TEST_F(RestoreRuns, AMissingConfigIsNeitherCreatedByARefusalNorAConflict) {
  const auto before = Files();
  Reset();
  fs::remove("CONFIG.PVL");
  WriteTeamFile("LIONS.DAT", LeagueTeam('N', ""), "New Lions");
  const auto changed = Files();
  EXPECT_EQ(RunInChild({"restore", "--last", "--yes"}).status, kExitProblem);
  EXPECT_EQ(Files(), changed);
  fs::remove("LIONS.DAT");
  const ChildRun restore = RunInChild({"restore", "--last", "--yes"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(Files(), before);
}

struct UsageCase {
  std::vector<std::string> args;
  int status;
  const char* err;
};

TEST_F(RestoreRuns, WhatTheCommandLineTakes) {
  Reset();
  const UsageCase cases[] = {
      {{"restore"}, kExitUsage, "restore needs a backup's TIME, --last or --list"},
      {{"restore", "--last"}, kExitUsage, "give --yes to do it"},
      {{"restore", "--list", "--last"}, kExitUsage, "exclude each other"},
      {{"restore", "2020-01-01T00-00-00Z", "--yes"},
       kExitNoInput,
       "no backup 2020-01-01T00-00-00Z in .stumpmaint-reset"},
      {{"restore", "../../etc", "--yes"}, kExitNoInput, "no backup ../../etc"},
  };
  const auto afterReset = Files();
  for (const UsageCase& c : cases) {
    const ChildRun run = RunInChild(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // Another run holds the directory: the restore waits no longer than asked.
  const int held = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ChildRun busy = RunInChild({"restore", "--last", "--yes", "--wait", "0"});
  ::close(held);
  EXPECT_EQ(busy.status, kExitDirectoryBusy) << busy.err;
  EXPECT_EQ(Files(), afterReset);
}

}  // namespace
