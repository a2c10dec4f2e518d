// The complete reset as the command line runs it, each run a child process
// as a real one would be: cut short at every point (SIGKILL) or failed there
// (the fault seam), then the next run; what the reading commands show of a
// reset cut short; the summary; the backup; the check as the acting user.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_child.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "core/files/fault_points.h"
#include "core/journal/journal.h"
#include "core/reset/reset_journal.h"
#include "core/files/system_calls.h"
#include "faults/fault_fixture.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};

// The command line run in this process, as main runs it.

// One run of the command line in a child, in the current directory, with
// the fault hook set there (and, where asked, as another user).
RunResult RunStumpmaint(const std::vector<std::string>& args, const FaultHook& hook = {},
                  uid_t asUser = 0) {
  ChildRun run = RunInChild(args, hook, asUser);
  return {run.status, std::move(run.out), std::move(run.err)};
}

// A file's bytes, short enough to read in a failure.
std::string Digest(const fs::path& path) {
  const Bytes bytes = ReadBytes(path);
  return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(Fnv1a64(bytes));
}

// Every file of the game directory by its bytes; a backup's files under
// "backup/NAME" (its folder's name is the time), the backups counted.
std::map<std::string, std::string> GameState() {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name == kBackupRootName && !entry.is_symlink() && entry.is_directory()) {
      int folders = 0;
      for (const auto& folder : fs::directory_iterator(entry.path())) {
        ++folders;
        for (const auto& file : fs::directory_iterator(folder.path()))
          state["backup/" + file.path().filename().string()] = Digest(file.path());
      }
      state["backups"] = std::to_string(folders);
    } else if (entry.is_regular_file() && !entry.is_symlink()) {
      state[name] = Digest(entry.path());
    } else {
      state[name] = "<not a file>";
    }
  }
  return state;
}

std::map<std::string, std::string> WithoutBackup(std::map<std::string, std::string> state) {
  std::erase_if(state, [](const auto& e) { return e.first.starts_with("backup"); });
  return state;
}

std::vector<TeamRecord> Team(char neverDelete, std::string_view messageFile, int players = 12) {
  std::vector<TeamRecord> team = AlphaPlayers();
  team.resize(static_cast<std::size_t>(players));
  team[0].NeverDelete = neverDelete;
  team[0].MessageFile = messageFile;
  team[0].Manager = "SOMEBODY";
  team[0].LastPlayed = 9;
  return team;
}

constexpr const char* kConfig = "Reset BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n";

// Two teams that go (one with its message file), two that stay (one with
// its message file), a file that is no team, two state files and SYSTEM.PVL.
void LayLeague() {
  WriteTeamFile("LIONS.DAT", Team('N', "LIONS.MSG"), "Lions");
  WriteTeamFile("TIGERS.DAT", Team('Y', "TIGERS.MSG"), "Tigers");
  WriteTeamFile("BAILS.DAT", Team('Y', ""), "Bails");
  WriteTeamFile("WICKET.DAT", Team('N', ""), "Wicket");
  WriteText("NOTES.DAT", "not a team");
  for (const char* name : {"LIONS.MSG", "TIGERS.MSG", "OTHER.MSG", "CHAMP.PVL", "WORLD.MSG"})
    WriteText(name, std::string("messages of ") + name);
  WriteText("SYSTEM.PVL", "30\r\n67\r\n");
  WriteText("CONFIG.PVL", kConfig);
}

// Whether a whole journal of the reset is on disk: it was decided.
bool Decided() {
  const std::string name(kResetJournalName);
  return fs::exists(name) && DecodeResetIntent(ReadBytes(name)).has_value();
}

class ResetRuns : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    fs::create_directory("game");
    fs::current_path("game");
  }
  void TearDown() override {
    SetMostBytesPerWrite(0);
    GameDirTest::TearDown();
  }
  // A fresh league in its own directory, as the current one.
  void FreshLeague(const std::string& name) {
    fs::current_path(dir);
    fs::remove_all(name);
    fs::create_directory(name);
    fs::current_path(name);
    LayLeague();
  }
  // What one uninterrupted reset leaves, in a directory of its own.
  std::map<std::string, std::string> FinishedState() {
    const fs::path back = fs::current_path();
    FreshLeague("reference");
    const RunResult run = RunStumpmaint({"reset", "--yes"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> now = GameState();
    fs::current_path(back);
    return now;
  }
};

// The calls that change a file or make it durable: where a kill or a
// failure (EIO) is put in turn.
bool Changes(SystemCall call, std::string_view = {}) {
  return call == SystemCall::Write || call == SystemCall::Flush || call == SystemCall::Truncate ||
         call == SystemCall::Rename || call == SystemCall::Unlink ||
         call == SystemCall::MakeDirectory;
}

// The calls a whole reset makes.
int CountCalls(bool onlyChanges) {
  return CountedCalls({"reset", "--yes"}, [=](SystemCall call, std::string_view) {
    return !onlyChanges || Changes(call);
  });
}

TEST_F(ResetRuns, KilledAtAnyPointTheNextRunFinishesTheReset) {
  const auto finished = FinishedState();
  FreshLeague("count");
  const auto initial = GameState();
  // Writes go a page at a time, so that a kill also lands inside one.
  SetMostBytesPerWrite(4096);
  const int points = CountCalls(true);
  ASSERT_GT(points, 8);
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("killed before change " + std::to_string(n) + " of " + std::to_string(points));
    FreshLeague("game");
    const RunResult killed = RunStumpmaint({"reset", "--yes"}, KillAtCall(n, Changes));
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    const bool decided = Decided();
    // The next run that may write, whichever it is.
    const RunResult next = RunStumpmaint({"config", "--grace-days", "14"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(fs::exists(std::string(kResetJournalName)));
    // Before its journal is whole the reset has not begun; once the
    // journal is gone it is over.
    if (!decided) {
      const auto now = GameState();
      if (WithoutBackup(now) != WithoutBackup(initial)) {
        EXPECT_EQ(now, finished);
      }
      continue;
    }
    EXPECT_NE(next.err.find("stumpmaint: finished an interrupted reset ("), std::string::npos)
        << next.err;
    EXPECT_EQ(GameState(), finished);
  }
}

// A failed call (EIO) at any point: before the reset is decided nothing
// has changed and "Nothing was reset"; after, the run ends with the step's
// error and the next run finishes it.
TEST_F(ResetRuns, AFailureAtAnyPointEndsAsBeforeOrFinishedByTheNextRun) {
  const auto finished = FinishedState();
  FreshLeague("count");
  const auto initial = GameState();
  const int points = CountCalls(true);
  ASSERT_GT(points, 8);
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("failed at change " + std::to_string(n) + " of " + std::to_string(points));
    FreshLeague("game");
    const RunResult failed = RunStumpmaint({"reset", "--yes"}, FailAtCall(n, Changes));
    if (failed.status == 0) {
      // The directory's flush and the pruning after the reset: no failure.
      EXPECT_EQ(GameState(), finished);
      continue;
    }
    const bool decided = Decided();
    if (!decided) {
      EXPECT_NE(failed.err.find("Nothing was reset:"), std::string::npos) << failed.err;
      EXPECT_EQ(failed.status, kExitProblem);
      EXPECT_EQ(GameState(), initial);
      continue;
    }
    EXPECT_NE(failed.err.find("Runtime error "), std::string::npos) << failed.err;
    const RunResult next = RunStumpmaint({"reset", "--yes"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("finished an interrupted reset"), std::string::npos);
    EXPECT_EQ(next.out, "") << "no second reset";
    EXPECT_EQ(GameState(), finished);
  }
}

// A reset cut short after its journal: list, show and check see the files
// as the finished reset will leave them, say so, and change nothing.
TEST_F(ResetRuns, ReadingCommandsShowAPendingResetAsFinished) {
  LayLeague();
  // Killed at its first step: decided, nothing done yet.
  const RunResult killed = RunStumpmaint({"reset", "--yes"}, [](SystemCall call, std::string_view) {
    if (call == SystemCall::Rename) ::kill(::getpid(), SIGKILL);
    return false;
  });
  ASSERT_EQ(killed.status, 128 + SIGKILL);
  const auto pending = GameState();

  const RunResult list = RunStumpmaint({"list", "--json"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.find("LIONS.DAT"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("WICKET.DAT"), std::string::npos);
  EXPECT_NE(list.out.find("\"file\": \"TIGERS.DAT\""), std::string::npos);
  EXPECT_NE(list.out.find("\"Manager\": \"[Vacant]\""), std::string::npos);
  EXPECT_EQ(list.out.find("SOMEBODY"), std::string::npos);
  EXPECT_NE(list.err.find("a reset was cut short and is pending"), std::string::npos) << list.err;

  // The real run would finish it and start no second reset.
  const RunResult dry = RunStumpmaint({"reset", "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "would finish an interrupted reset (10 steps)\n");

  const RunResult gone = RunStumpmaint({"show", "LIONS.DAT"});
  EXPECT_EQ(gone.status, kExitNoInput) << gone.out << gone.err;
  const RunResult kept = RunStumpmaint({"show", "TIGERS.DAT"});
  const RunResult fresh = [&] {
    FreshLeague("reference");
    RunStumpmaint({"reset", "--yes"});
    return RunStumpmaint({"show", "TIGERS.DAT"});
  }();
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.out, fresh.out);
  fs::current_path(dir / "game");
  EXPECT_EQ(GameState(), pending) << "a reading command finishes nothing";
}

// A step that still cannot be done keeps the reset pending: that run ends
// with the step's error before its own work, and a later one finishes it.
TEST_F(ResetRuns, AStepThatCannotBeDoneKeepsTheResetForALaterRun) {
  const auto finished = FinishedState();
  FreshLeague("game");
  const RunResult killed = RunStumpmaint({"reset", "--yes"}, [](SystemCall call, std::string_view) {
    if (call == SystemCall::Rename) ::kill(::getpid(), SIGKILL);
    return false;
  });
  ASSERT_EQ(killed.status, 128 + SIGKILL);
  fs::permissions("TIGERS.DAT", fs::perms::owner_read | fs::perms::group_read);
  const RunResult refused = RunStumpmaint({"config", "--grace-days", "20"});
  EXPECT_EQ(refused.status, 5);
  EXPECT_NE(refused.err.find("stumpmaint: an interrupted reset could not be finished (open "
                             "TIGERS.DAT); it stays pending"),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(Decided());
  fs::permissions("TIGERS.DAT", fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
  const RunResult next = RunStumpmaint({"config", "--grace-days", "14"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("finished an interrupted reset"), std::string::npos);
  EXPECT_EQ(GameState(), finished);
}

struct SummaryCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> lines;
};

TEST_F(ResetRuns, StepsThenOneSummaryLine) {
  const std::vector<std::string> steps = {
      "delete CHAMP.PVL",  "delete WORLD.MSG",   "set SYSTEM.PVL end day 30",
      "reset BAILS.DAT",   "delete LIONS.DAT",   "delete LIONS.MSG",
      "skip NOTES.DAT (not a team file)", "reset TIGERS.DAT", "delete TIGERS.MSG",
      "delete WICKET.DAT", "set CONFIG.PVL CurrentDay 0"};
  const std::string summary =
      "reset: 2 teams deleted, 2 kept, 2 message files deleted, day 0, championship of 30 days "
      "ends on day 30";
  std::vector<std::string> all = steps;
  all.push_back(summary);
  std::vector<std::string> wouldAll;
  for (const std::string& line : all) wouldAll.push_back("would " + line);
  const SummaryCase cases[] = {
      {"the steps, each team before its message file, then the summary", {"reset", "--yes"}, all},
      {"quiet: only the summary", {"reset", "--yes", "--quiet"}, {summary}},
      {"the dry run: the same, each line a would", {"reset", "--dry-run"}, wouldAll},
      {"a quiet dry run", {"reset", "--dry-run", "--quiet"}, {"would " + summary}},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.what);
    FreshLeague("game");
    const RunResult run = RunStumpmaint(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(run.out, expected);
  }
  FreshLeague("game");
  fs::remove("SYSTEM.PVL");
  const RunResult normal = RunStumpmaint({"reset", "--yes", "--quiet"});
  EXPECT_EQ(normal.out, "reset: 2 teams deleted, 2 kept, 2 message files deleted, day 0\n");
}

// --json: the document as a whole one prints (steps, then the summary),
// though its steps go out as they are done; a run that fails half way
// leaves a whole document of the steps it did, and no summary.
TEST_F(ResetRuns, TheJsonDocumentStaysWholeWhenTheRunFailsHalfWay) {
  nlohmann::ordered_json whole;
  for (const char* mode : {"--dry-run", "--yes"}) {
    SCOPED_TRACE(mode);
    FreshLeague("game");
    const RunResult run = RunStumpmaint({"reset", mode, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    whole = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(run.out, whole.dump(1) + "\n") << "printed as the whole document prints";
    EXPECT_EQ(whole["dry_run"], std::string(mode) == "--dry-run");
    EXPECT_EQ(whole["steps"].size(), 11u);
    EXPECT_EQ(whole.back(), "reset: 2 teams deleted, 2 kept, 2 message files deleted, day 0, "
                            "championship of 30 days ends on day 30");
  }
  FreshLeague("count");
  const int points = CountCalls(true);
  int halfWay = 0;
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("failed at change " + std::to_string(n));
    FreshLeague("game");
    const RunResult failed = RunStumpmaint({"reset", "--yes", "--json"}, FailAtCall(n, Changes));
    if (failed.status == 0 || failed.out.empty()) continue;  // no step done before it
    const nlohmann::ordered_json cut = nlohmann::ordered_json::parse(failed.out, nullptr, false);
    ASSERT_FALSE(cut.is_discarded()) << failed.out;
    EXPECT_FALSE(cut.contains("summary"));
    const nlohmann::ordered_json& steps = cut["steps"];
    ASSERT_LT(steps.size(), whole["steps"].size());
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], whole["steps"][i]);
    ++halfWay;
  }
  EXPECT_GT(halfWay, 0) << "no failure came after a step was done";
}

// The dry run reads what the real run reads and fails the same way: its
// lines less "would " are the real run's, its status the same.
TEST_F(ResetRuns, TheDryRunSaysWhatTheRealRunDoes) {
  struct Directory {
    const char* what;
    std::function<void()> lay;
  };
  const Directory directories[] = {
      {"teams deleted and kept, with and without message files", [] { LayLeague(); }},
      {"a pending save marks a team never-delete",
       [] {
         LayLeague();
         // The save's journal holds WICKET's record 1 with the mark; the
         // file does not yet.
         std::vector<TeamRecord> marked = Team('Y', "");
         WriteTeamFile("NEW.TMP", marked, "Wicket");
         const Bytes bytes = ReadBytes("NEW.TMP");
         fs::remove("NEW.TMP");
         JournalWrite write{"WICKET.DAT", bytes.size(), {{0, {bytes.begin(), bytes.begin() + kTeamRecordSize}}}};
         WriteBytes(".WICKET.DAT.journal", EncodeJournal(write));
       }},
      {"a CONFIG.PVL number that is no number",
       [] {
         LayLeague();
         WriteText("CONFIG.PVL", "Reset BBS\r\n3\r\nfourteen\r\n200\r\n 0\r\n");
       }},
      {"a SYSTEM.PVL that holds no numbers",
       [] {
         LayLeague();
         WriteText("SYSTEM.PVL", "thirty\r\n");
       }},
  };
  for (const Directory& d : directories) {
    SCOPED_TRACE(d.what);
    FreshLeague("game");
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    d.lay();
    const auto before = GameState();
    const RunResult dry = RunStumpmaint({"reset", "--dry-run"});
    EXPECT_EQ(GameState(), before) << "the dry run changed nothing";
    const RunResult real = RunStumpmaint({"reset", "--yes"});
    EXPECT_EQ(dry.status, real.status) << dry.err << real.err;
    std::string planned;
    for (std::size_t at = 0; at < dry.out.size();) {
      const std::size_t end = dry.out.find('\n', at);
      std::string line = dry.out.substr(at, end - at);
      if (line.starts_with("would ")) line.erase(0, 6);
      planned += line + "\n";
      at = end + 1;
    }
    EXPECT_EQ(planned, real.out);
  }
}

// The dry run changes no file's bytes or times.
TEST_F(ResetRuns, TheDryRunLeavesEveryFileAndTimeAsItWas) {
  LayLeague();
  std::map<std::string, std::pair<std::string, long>> before;
  const auto snapshot = [] {
    std::map<std::string, std::pair<std::string, long>> times;
    for (const auto& e : fs::directory_iterator(".")) {
      struct stat st {};
      ::lstat(e.path().c_str(), &st);
      times[e.path().filename().string()] = {ReadText(e.path()), st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000L};
    }
    struct stat st {};
    ::stat(".", &st);
    times["."] = {"", st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000L};
    return times;
  };
  before = snapshot();
  ::usleep(10000);
  EXPECT_EQ(RunStumpmaint({"reset", "--dry-run"}).status, 0);
  EXPECT_EQ(snapshot(), before);
}

// What the reset deleted is moved into its folder, what it rewrote is
// copied there first; the newest four (or --keep N) stay; --no-backup keeps
// none.
TEST_F(ResetRuns, TheBackupHoldsWhatTheResetRemovedAndTheOldBytes) {
  LayLeague();
  const auto initial = GameState();
  ASSERT_EQ(RunStumpmaint({"reset", "--yes"}).status, 0);
  const auto after = GameState();
  EXPECT_EQ(after.at("backups"), "1");
  for (const char* name : {"LIONS.DAT", "WICKET.DAT", "LIONS.MSG", "TIGERS.MSG", "CHAMP.PVL",
                           "WORLD.MSG", "TIGERS.DAT", "BAILS.DAT", "SYSTEM.PVL", "CONFIG.PVL"})
    EXPECT_EQ(after.at(std::string("backup/") + name), initial.at(name)) << name;
  EXPECT_NE(after.at("TIGERS.DAT"), initial.at("TIGERS.DAT"));
  EXPECT_FALSE(after.contains("backup/NOTES.DAT"));
  EXPECT_FALSE(after.contains("backup/OTHER.MSG"));
  struct stat root {}, folder {};
  ASSERT_EQ(::lstat(std::string(kBackupRootName).c_str(), &root), 0);
  const fs::path made = fs::directory_iterator(std::string(kBackupRootName))->path();
  ASSERT_EQ(::lstat(made.c_str(), &folder), 0);
  EXPECT_EQ(root.st_mode & 07777, 0700u);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_TRUE(made.filename().string().ends_with("Z"));

  // Older folders of the same form are pruned to the newest; others stay.
  for (const char* old : {"2020-01-01T00-00-00Z", "2020-01-02T00-00-00Z",
                          "2020-01-03T00-00-00Z", "2020-01-04T00-00-00Z"})
    fs::create_directory(fs::path(std::string(kBackupRootName)) / old);
  fs::create_directory(fs::path(std::string(kBackupRootName)) / "mine");
  LayLeague();
  ASSERT_EQ(RunStumpmaint({"reset", "--yes", "--quiet"}).status, 0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(std::string(kBackupRootName)))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(left[0], "2020-01-03T00-00-00Z");
  EXPECT_EQ(left[1], "2020-01-04T00-00-00Z");
  EXPECT_EQ(left[4], "mine");

  LayLeague();
  ASSERT_EQ(RunStumpmaint({"reset", "--yes", "--keep", "1"}).status, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(std::string(kBackupRootName)), {}), 2);

  FreshLeague("bare");
  ASSERT_EQ(RunStumpmaint({"reset", "--yes", "--no-backup"}).status, 0);
  EXPECT_FALSE(fs::exists(std::string(kBackupRootName)));
  EXPECT_EQ(RunStumpmaint({"reset", "--yes", "--no-backup", "--keep", "2"}).status, 2);
}

// A .stumpmaint-reset that is not a private folder of the acting user is
// a cause of the check; a backup that cannot be made stops the reset
// before anything has changed.
TEST_F(ResetRuns, ABackupThatCannotBeTrustedOrMadeStopsTheResetFirst) {
  struct Plant {
    const char* what;
    std::function<void()> make;
  };
  const Plant plants[] = {
      {"a link", [] { fs::create_directory_symlink("..", std::string(kBackupRootName)); }},
      {"a file", [] { WriteText(std::string(kBackupRootName), "x"); }},
      {"another user's folder",
       [] {
         fs::create_directory(std::string(kBackupRootName));
         ASSERT_EQ(::chown(std::string(kBackupRootName).c_str(), 65534, 65534), 0);
       }},
      {"a folder others may write",
       [] {
         fs::create_directory(std::string(kBackupRootName));
         fs::permissions(std::string(kBackupRootName), fs::perms::all);
       }},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.what);
    FreshLeague("game");
    p.make();
    const auto before = GameState();
    for (const char* mode : {"--dry-run", "--yes"}) {
      const RunResult run = RunStumpmaint({"reset", mode});
      EXPECT_EQ(run.status, kExitProblem);
      EXPECT_NE(run.err.find("Nothing was reset:\nstumpmaint: .stumpmaint-reset is not a private folder"),
                std::string::npos)
          << run.err;
    }
    EXPECT_EQ(GameState(), before);
    EXPECT_EQ(RunStumpmaint({"reset", "--yes", "--no-backup", "--quiet"}).status, 0);
  }
  FreshLeague("game");
  const auto before = GameState();
  const RunResult full = RunStumpmaint({"reset", "--yes"}, [](SystemCall call, std::string_view name) {
    return call == SystemCall::Write && name.starts_with(".stumpmaint-reset/");
  });
  EXPECT_EQ(full.status, kExitProblem);
  EXPECT_NE(full.err.find("Nothing was reset:\nstumpmaint: the backup could not be made: Input/output error"),
            std::string::npos)
      << full.err;
  EXPECT_EQ(GameState(), before);
}

// The whole `reset --yes` over a league of n teams, every other kept, each
// with its message file: at most four flushes whatever n, and each file
// more costs at most four stat-like calls (fstat, fstatat, faccessat).
TEST_F(ResetRuns, AFewFlushesAndFewStatsPerFileAtAnySize) {
  const fs::path tally = fs::temp_directory_path() / ("reset-counts-" + std::to_string(::getpid()));
  std::vector<std::pair<int, unsigned long>> statsOfFiles;
  for (const int teams : {100, 10}) {
    SCOPED_TRACE(std::to_string(teams) + " teams");
    FreshLeague("sized");
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    WriteText("CONFIG.PVL", kConfig);
    WriteText("SYSTEM.PVL", "30\r\n67\r\n");
    for (int i = 0; i < teams; ++i) {
      const std::string name = "T" + std::to_string(1000 + i);
      WriteTeamFile(name + ".DAT", Team(i % 2 ? 'Y' : 'N', name + ".MSG"), "Club");
      WriteText(name + ".MSG", "messages");
    }
    const int fileCount = 2 * teams + 2;
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open("/dev/null", O_WRONLY);
      ::dup2(fd, 1);
      ResetCallCounts();
      const int status = RunCommandLine({"reset", "--yes"});
      const SystemCallCounts counts = CallCounts();
      WriteText(tally, std::to_string(status) + " " + std::to_string(counts.flushes) + " " +
                           std::to_string(counts.stats));
      ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    int status = -1;
    unsigned long flushes = 0, stats = 0;
    ASSERT_EQ(std::sscanf(ReadText(tally).c_str(), "%d %lu %lu", &status, &flushes, &stats), 3);
    EXPECT_EQ(status, 0);
    EXPECT_LE(flushes, 4u);
    if (teams == 100) {
      EXPECT_LE(stats, 4u * fileCount) << stats << " stats for " << fileCount << " files";
    }
    statsOfFiles.emplace_back(fileCount, stats);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), teams / 2 + 3)
        << "the kept teams, CONFIG.PVL, SYSTEM.PVL and the backup";
  }
  fs::remove(tally);
  ASSERT_EQ(statsOfFiles.size(), 2u);
  const auto [manyFiles, manyStats] = statsOfFiles[0];
  const auto [fewFiles, fewStats] = statsOfFiles[1];
  EXPECT_LE(manyStats - fewStats, 4u * static_cast<unsigned long>(manyFiles - fewFiles));
}

// The check asks the kernel as the acting user, not the mode bits: as
// nobody in root's directory nothing may be deleted; in a sticky one only
// nobody's own files. Nothing changes, and both runs fail alike.
TEST_F(ResetRuns, TheCheckAsksTheKernelAsTheActingUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: only root can run a child as nobody";
  constexpr uid_t kNobody = 65534;
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  struct Case {
    const char* what;
    fs::perms mode;
    std::vector<std::string> nobodysOwn;
    std::vector<std::string> causes;
  };
  const Case cases[] = {
      {"root's directory, every file writable by anyone",
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       {},
       {"CHAMP.PVL cannot be deleted", "WORLD.MSG cannot be deleted", "LIONS.DAT cannot be deleted",
        "LIONS.MSG cannot be deleted", "TIGERS.MSG cannot be deleted",
        "WICKET.DAT cannot be deleted"}},
      {"a sticky directory anyone may write", fs::perms::all | fs::perms::sticky_bit,
       {"CHAMP.PVL", "WORLD.MSG", "LIONS.DAT", "LIONS.MSG"},
       {"TIGERS.MSG cannot be deleted", "WICKET.DAT cannot be deleted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshLeague("game");
    for (const auto& e : fs::directory_iterator("."))
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::group_write |
                                    fs::perms::others_read | fs::perms::others_write);
    for (const std::string& name : c.nobodysOwn) ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
    fs::permissions(".", c.mode);
    const auto before = GameState();
    std::string expected = "Nothing was reset:\n";
    for (const std::string& line : c.causes) expected += "stumpmaint: " + line + "\n";
    for (const char* mode : {"--dry-run", "--yes"}) {
      const RunResult run = RunStumpmaint({"reset", mode, "--no-backup"}, {}, kNobody);
      EXPECT_EQ(run.status, kExitProblem) << mode << "\n" << run.err;
      EXPECT_NE(run.err.find(expected), std::string::npos) << mode << "\n" << run.err;
    }
    EXPECT_EQ(GameState(), before);
    fs::permissions(".", fs::perms::owner_all);
  }
}

// Root is refused too by a file the file system marks immutable or
// append-only: a cause each, before anything changes.
TEST_F(ResetRuns, TheCheckSeesImmutableAndAppendOnlyFiles) {
  LayLeague();
  const auto setFlags = [](const char* name, int flags) {
    const int fd = ::open(name, O_RDONLY);
    const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return done;
  };
  if (!setFlags("LIONS.MSG", FS_IMMUTABLE_FL))
    GTEST_SKIP() << "skipped: this file system keeps no immutable flag (" << std::strerror(errno)
                 << ")";
  ASSERT_TRUE(setFlags("TIGERS.DAT", FS_APPEND_FL));
  const auto before = GameState();
  const RunResult dry = RunStumpmaint({"reset", "--dry-run"});
  const RunResult real = RunStumpmaint({"reset", "--yes"});
  setFlags("LIONS.MSG", 0);
  setFlags("TIGERS.DAT", 0);
  for (const RunResult& run : {dry, real}) {
    EXPECT_EQ(run.status, kExitProblem);
    EXPECT_NE(run.err.find("Nothing was reset:\nstumpmaint: LIONS.MSG is immutable\nstumpmaint: TIGERS.DAT is append-only\n"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(GameState(), before);
}

}  // namespace
