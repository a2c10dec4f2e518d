// The reset's backup as a sysop relies on it: the keep count survives a
// reset cut short, a backup cut short is never taken for a whole one, a
// file too large to copy stops the reset first, and whatever stops the
// backup before the reset is decided leaves none of it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "cli/backup_league.h"
#include "cli/command_child.h"
#include "cli/commands.h"
#include "core/reset/backup_manifest.h"
#include "core/text/byte_codec.h"
#include "core/text/dos_text.h"
#include "core/journal/journal.h"
#include "core/reset/reset_journal.h"
#include "faults/fault_fixture.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot{std::string(kBackupRootName)};

// Every entry by its bytes, each backup folder's by "FOLDER/NAME".
std::map<std::string, std::string> State() {
  std::map<std::string, std::string> state;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    const std::string name = fs::relative(e.path(), ".").string();
    if (e.is_directory()) {
      state[name] = "<folder>";
    } else {
      // The first 64 KiB and the size: a 1 TiB sparse team is not read whole.
      std::ifstream in(e.path(), std::ios::binary);
      std::vector<char> head(1 << 16);
      in.read(head.data(), static_cast<std::streamsize>(head.size()));
      head.resize(static_cast<std::size_t>(in.gcount()));
      state[name] = std::to_string(fs::file_size(e.path())) + " " +
                    ChecksumText(ChecksumOf(TextAsBytes({head.data(), head.size()})));
    }
  }
  return state;
}

std::map<std::string, std::string> GameFiles(std::map<std::string, std::string> state) {
  std::erase_if(state, [](const auto& e) { return e.first.starts_with(kRoot.string()); });
  return state;
}

std::vector<std::string> Folders() {
  std::vector<std::string> names;
  if (fs::is_directory(kRoot))
    for (const auto& e : fs::directory_iterator(kRoot)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void OldBackups(int count) {
  fs::create_directory(kRoot);
  fs::permissions(kRoot, fs::perms::owner_all);
  for (int i = 1; i <= count; ++i) {
    const fs::path folder =
        kRoot / ("2020-01-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "T04-00-00Z");
    fs::create_directory(folder);
    WriteText(folder / "OLD.DAT", "an older release's backup, no manifest");
  }
}

bool Decided() {
  const std::string name(kResetJournalName);
  return fs::exists(name) && DecodeResetIntent(ReadBytes(name)).has_value();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class BackupRuns : public LeagueTest {};

bool FileSystemFlush(SystemCall call, std::string_view name) {
  return call == SystemCall::Flush && name == "(file system)";
}

// Ten backups kept on purpose: a reset killed after it was decided is
// finished by the next writing run with the keep count it was given.
TEST_F(BackupRuns, AResetCutShortKeepsItsKeepCount) {
  OldBackups(10);
  const ChildRun killed =
      RunInChild({"reset", "--yes", "--keep", "10"}, KillAtCall(2, FileSystemFlush));
  ASSERT_EQ(killed.status, 128 + SIGKILL);
  ASSERT_TRUE(Decided());
  const ChildRun next = RunInChild({"config", "--max-games", "3"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("finished an interrupted reset"), std::string::npos) << next.err;
  const std::vector<std::string> left = Folders();
  ASSERT_EQ(left.size(), 10u);
  EXPECT_EQ(left[0], "2020-01-02T04-00-00Z") << "the oldest manifest-less one goes";
  EXPECT_TRUE(fs::exists(kRoot / left[9] / std::string(kManifestName)));
  EXPECT_TRUE(fs::exists(kRoot / left[9] / "LIONS.DAT"));
}

// A journal of the first format (no keep count, the folder made under its
// own name) is still finished, and prunes to the default.
TEST_F(BackupRuns, AJournalOfTheFirstFormatFinishesWithTheDefault) {
  OldBackups(6);
  const std::string folder = "2026-12-28T04-00-00Z";
  fs::create_directory(kRoot / folder);
  struct stat st {};
  ASSERT_EQ(::stat("CHAMP.PVL", &st), 0);
  std::vector<std::uint8_t> journal = {'S', 'T', 'U', 'M', 'P', 'R', 'S', 'T'};
  PutU32(journal, 1);
  PutText(journal, folder);
  PutU32(journal, 1);
  journal.push_back(static_cast<std::uint8_t>(ResetStepKind::Delete));
  PutText(journal, "CHAMP.PVL");
  PutU64(journal, st.st_dev);
  PutU64(journal, st.st_ino);
  PutText(journal, "");
  PutU64(journal, Fnv1a64(journal));
  WriteBytes(std::string(kResetJournalName), journal);
  const Bytes champ = ReadBytes("CHAMP.PVL");

  const ChildRun next = RunInChild({"config", "--max-games", "3"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("finished an interrupted reset (1 steps were left)"), std::string::npos);
  EXPECT_FALSE(fs::exists(std::string(kResetJournalName)));
  EXPECT_EQ(Folders().size(), static_cast<std::size_t>(kDefaultBackupsKept));
  EXPECT_EQ(ReadBytes(kRoot / folder / "CHAMP.PVL"), champ);
  EXPECT_FALSE(fs::exists("CHAMP.PVL"));
}

// Killed at every call from the backup's first folder to the flush that
// decides the reset: the next run removes the half-made backup, saying so
// once, and no folder with a backup's name is ever partial; --keep then
// counts only whole backups.
TEST_F(BackupRuns, KilledAtEachCallOfTheBackupNoPartialBackupRemains) {
  Fresh("reference");
  OldBackups(2);
  ASSERT_EQ(RunInChild({"reset", "--yes", "--keep", "3"}).status, 0);
  const auto finished = GameFiles(State());
  Fresh("count");
  const auto initial = GameFiles(State());
  bool begun = false, decided = false;
  const auto backupCall = [begun, decided](SystemCall call, std::string_view name) mutable {
    if (call == SystemCall::MakeDirectory) begun = true;
    if (!begun || decided) return false;
    decided = FileSystemFlush(call, name);
    return true;
  };
  const int calls = CountedCalls({"reset", "--yes", "--keep", "3"}, backupCall);
  ASSERT_GT(calls, 10);
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(calls));
    Fresh("game");
    OldBackups(2);
    const ChildRun killed =
        RunInChild({"reset", "--yes", "--keep", "3"}, KillAtCall(n, backupCall));
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    const bool wasDecided = Decided();
    const std::vector<std::string> atKill = Folders();
    const bool staged = std::any_of(atKill.begin(), atKill.end(), [](const std::string& f) {
      return f.starts_with(".partial-");
    });
    const ChildRun next = RunInChild({"config", "--grace-days", "14"});
    ASSERT_EQ(next.status, 0) << next.err;
    if (!wasDecided) {
      EXPECT_EQ(Count(next.err, "a backup a reset cut short before it began"), staged ? 1u : 0u)
          << next.err;
      EXPECT_EQ(GameFiles(State()), initial);
      EXPECT_EQ(Folders(),
                (std::vector<std::string>{"2020-01-01T04-00-00Z", "2020-01-02T04-00-00Z"}));
      continue;
    }
    EXPECT_EQ(GameFiles(State()), finished);
    const std::vector<std::string> left = Folders();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_TRUE(DecodeManifest(ReadText(kRoot / left[2] / std::string(kManifestName))));
  }
  // The staging folder a kill left was never counted: three whole ones.
  Fresh("game");
  OldBackups(2);
  ASSERT_EQ(RunInChild({"reset", "--yes", "--keep", "3"}, KillAtCall(calls / 2, backupCall)).status,
            128 + SIGKILL);
  ASSERT_EQ(RunInChild({"reset", "--yes", "--keep", "3"}).status, 0);
  const std::vector<std::string> left = Folders();
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0], "2020-01-01T04-00-00Z");
}

// A kept team of 1 TiB (sparse): the reset stops before anything changes,
// naming it, reads none of it whole, and leaves no backup behind.
TEST_F(BackupRuns, AFileTooLargeToCopyStopsTheResetFirst) {
  WriteTeamFile("HUGE.DAT", LeagueTeam('Y', ""), "Huge");
  fs::resize_file("HUGE.DAT", 1ull << 40);
  const auto before = State();
  const ChildRun run = RunInChild({"reset", "--yes"});
  EXPECT_EQ(run.status, kExitProblem);
  EXPECT_NE(run.err.find("Nothing was reset:\nstumpmaint: the backup could not be made: HUGE.DAT "
                         "is larger than 16 MiB"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(fs::exists(kRoot));

  // The measure: a team of 16 records whose copy is refused the same way
  // (through the seam), run after, so the test's own memory counts no less.
  Fresh("small");
  WriteTeamFile("HUGE.DAT", LeagueTeam('Y', ""), "Huge");
  const ChildRun small = RunInChild({"reset", "--yes"}, [](SystemCall call, std::string_view name) {
    return call == SystemCall::Write && name.find(".partial-") != std::string_view::npos;
  });
  ASSERT_EQ(small.status, kExitProblem) << small.err;
  EXPECT_LE(run.peakKilobytes, small.peakKilobytes + 8 * 1024);
}

// Whatever the failure while the backup is made, an exception no errno
// explains included, none of it is left and the game's files are as they were.
TEST_F(BackupRuns, AnyFailureBeforeTheResetIsDecidedRemovesTheBackup) {
  const auto before = State();
  const ChildRun run = RunInChild({"reset", "--yes"}, [](SystemCall call, std::string_view name) {
    if (call == SystemCall::Write &&
        name.find(std::string(kManifestName)) != std::string_view::npos)
      throw std::bad_alloc();
    return false;
  });
  EXPECT_EQ(run.status, kExitInternal) << run.err;
  EXPECT_EQ(State(), before);
}

// The manifest tells each file as the reset found it and what it left,
// one whose owner and mode are unlike the first team's too.
TEST_F(BackupRuns, TheManifestTellsEachFile) {
  ::chmod("TIGERS.DAT", 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("LIONS.MSG", 65534, 65534), 0);
  }
  ::chmod("LIONS.MSG", 0604);
  const Bytes tigers = ReadBytes("TIGERS.DAT"), lions = ReadBytes("LIONS.DAT");
  const Bytes lionsMessage = ReadBytes("LIONS.MSG");
  ASSERT_EQ(RunInChild({"reset", "--yes"}).status, 0);
  const std::vector<std::string> folders = Folders();
  ASSERT_EQ(folders.size(), 1u);
  const std::optional<Manifest> manifest =
      DecodeManifest(ReadText(kRoot / folders[0] / std::string(kManifestName)));
  ASSERT_TRUE(manifest);
  std::map<std::string, ManifestEntry> byName;
  for (const ManifestEntry& e : manifest->entries) byName[e.name] = e;
  EXPECT_EQ(byName.size(), 7u) << "LIONS, its MSG, TIGERS, its MSG, CHAMP, SYSTEM, CONFIG";
  const ManifestEntry& kept = byName.at("TIGERS.DAT");
  EXPECT_EQ(kept.action, BackupAction::Rewritten);
  EXPECT_EQ(kept.checksum, ChecksumOf(tigers));
  EXPECT_EQ(kept.leftChecksum, ChecksumOf(ReadBytes("TIGERS.DAT")));
  EXPECT_EQ(kept.mode, 0640u);
  EXPECT_EQ(kept.owner, ::geteuid());
  EXPECT_EQ(kept.size, tigers.size());
  const ManifestEntry& gone = byName.at("LIONS.DAT");
  EXPECT_EQ(gone.action, BackupAction::Deleted);
  EXPECT_EQ(gone.checksum, ChecksumOf(lions));
  EXPECT_FALSE(gone.leftChecksum);
  const ManifestEntry& message = byName.at("LIONS.MSG");
  EXPECT_EQ(message.mode, 0604u);
  EXPECT_EQ(message.owner, root ? 65534u : ::geteuid());
  EXPECT_EQ(message.group, root ? 65534u : ::getegid());
  EXPECT_EQ(message.size, lionsMessage.size());
  EXPECT_EQ(message.checksum, ChecksumOf(lionsMessage));
  EXPECT_EQ(byName.at("SYSTEM.PVL").leftChecksum, ChecksumOf(TextAsBytes("30\r\n30\r\n")));
}

}  // namespace
