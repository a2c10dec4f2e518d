// The complete reset's journal and steps below the plan: a file replaced
// since the plan is never touched, a journal cut short is never carried
// out, and a kept team's bytes are cleared to its SquadSize.
#include "core/reset/reset_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/reset/backup_manifest.h"
#include "core/team/team_file.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

class ResetJournal : public GameDirTest {};

ResetStep StepFor(ResetStepKind kind, const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::lstat(name.c_str(), &st), 0);
  return {kind, name, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), {}};
}

TEST_F(ResetJournal, AFileReplacedSinceThePlanIsSkippedAndNamed) {
  std::vector<TeamRecord> players = {MakePlayer("One"), MakePlayer("Two")};
  players[0].Manager = "SOMEBODY";
  WriteTeamFile("KEPT.DAT", players, "Kept");
  WriteText("GONE.DAT", "planned");
  ResetIntent intent{"", {StepFor(ResetStepKind::ClearTeam, "KEPT.DAT"),
                          StepFor(ResetStepKind::Delete, "GONE.DAT")}};
  // Both replaced by new files of the same names after the plan.
  for (const char* name : {"KEPT.DAT", "GONE.DAT"}) fs::rename(name, std::string(name) + ".old");
  WriteTeamFile("KEPT.DAT", players, "Stranger");
  WriteText("GONE.DAT", "a stranger");
  const Bytes kept = ReadBytes("KEPT.DAT");

  BeginReset(intent);
  EXPECT_EQ(CarryOutResetSteps(intent, files.notes), 2u);

  EXPECT_EQ(ReadBytes("KEPT.DAT"), kept);
  EXPECT_EQ(ReadText("GONE.DAT"), "a stranger");
  EXPECT_FALSE(fs::exists(std::string(kResetJournalName)));
  EXPECT_EQ(files.notes.Take(),
            (std::vector<std::string>{
                "stumpmaint: KEPT.DAT was replaced since the reset was planned; left alone",
                "stumpmaint: GONE.DAT was replaced since the reset was planned; left alone"}));
}

TEST_F(ResetJournal, OnlyAWholeJournalDecodes) {
  const ResetIntent intent{"2026-12-28T04-00-00Z",
                           {{ResetStepKind::WriteText, "SYSTEM.PVL", 7, 9, "30\r\n30\r\n"},
                            {ResetStepKind::Delete, "A.MSG", 7, 10, {}}}};
  const std::vector<std::uint8_t> bytes = EncodeResetIntent(intent);
  const std::optional<ResetIntent> back = DecodeResetIntent(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->backupFolder, intent.backupFolder);
  ASSERT_EQ(back->steps.size(), 2u);
  EXPECT_EQ(back->steps[0].text, "30\r\n30\r\n");
  EXPECT_EQ(back->steps[1].inode, 10u);
  for (std::size_t cut : {std::size_t{0}, std::size_t{8}, bytes.size() / 2, bytes.size() - 1})
    EXPECT_FALSE(DecodeResetIntent(std::span(bytes).first(cut))) << "cut at " << cut;
  // A step may only name an entry of the game directory.
  ResetIntent climbing = intent;
  climbing.steps[1].name = "../A.MSG";
  EXPECT_FALSE(DecodeResetIntent(EncodeResetIntent(climbing)));
  // Nor the backup folder climb out of the backup root.
  for (const char* folder : {"2026-12-28T04-00-00Z/../../x", "2026-12-28T04/../00-00Z",
                             "2026-12-28T04-00-00Z-", "2026-12-28T04-00-00Z/2"}) {
    ResetIntent escaping = intent;
    escaping.backupFolder = folder;
    EXPECT_FALSE(DecodeResetIntent(EncodeResetIntent(escaping))) << folder;
  }
  ResetIntent second = intent;
  second.backupFolder = "2026-12-28T04-00-00Z-2";
  EXPECT_TRUE(DecodeResetIntent(EncodeResetIntent(second)));
}

// A cut-short journal on disk means a reset that never began: the next
// run removes it and changes nothing else.
TEST_F(ResetJournal, ATornJournalIsRemovedAndNothingIsDone) {
  WriteText("GONE.DAT", "stays");
  const ResetIntent intent{"", {StepFor(ResetStepKind::Delete, "GONE.DAT")}};
  std::vector<std::uint8_t> bytes = EncodeResetIntent(intent);
  bytes.resize(bytes.size() - 3);
  WriteBytes(std::string(kResetJournalName), bytes);
  EXPECT_FALSE(FinishInterruptedReset(files.notes));
  EXPECT_FALSE(fs::exists(std::string(kResetJournalName)));
  EXPECT_EQ(ReadText("GONE.DAT"), "stays");
}

TEST(ClearedTeamBytes, KeepsSquadSizeRecordsAndClearsFigures) {
  std::vector<TeamRecord> records;
  for (int i = 0; i < 14; ++i) {
    TeamRecord r = MakePlayer("P" + std::to_string(i));
    r.TotalRuns = 100.0 + i;
    r.Catches = 3;
    records.push_back(r);
  }
  records[0].SquadSize = 12;  // two records past the team
  records[0].Manager = "SOMEBODY";
  Bytes bytes;
  for (const TeamRecord& r : records)
    bytes.insert(bytes.end(), RecordBytes(r), RecordBytes(r) + kTeamRecordSize);
  const std::optional<std::vector<std::uint8_t>> cleared = ClearedTeamBytes(bytes);
  ASSERT_TRUE(cleared);
  ASSERT_EQ(cleared->size(), 12 * kTeamRecordSize);
  for (int i = 0; i < 12; ++i) {
    TeamRecord r;
    std::copy_n(cleared->begin() + i * static_cast<std::ptrdiff_t>(kTeamRecordSize), kTeamRecordSize,
                RecordBytes(r));
    EXPECT_EQ(r.PlayerName.View(), "P" + std::to_string(i));
    EXPECT_EQ(r.TotalRuns, 0.0);
    EXPECT_EQ(r.Catches, 0);
  }
  TeamRecord first;
  std::copy_n(cleared->begin(), kTeamRecordSize, RecordBytes(first));
  EXPECT_EQ(first.Manager.View(), "[Vacant]");
  EXPECT_EQ(ClearedTeamBytes(*cleared), cleared) << "clearing twice changes nothing";
  EXPECT_FALSE(ClearedTeamBytes(Bytes(100, 0)));
}

}  // namespace

namespace {

// Thousands of steps: the journal and the manifest, written a piece at a
// time as the steps come, are each whole, their checksums over every piece.
TEST_F(ResetJournal, AJournalAndAManifestOfThousandsOfStepsDecodeWhole) {
  constexpr int kFiles = 2500;
  ResetIntent intent{"2026-12-28T04-00-00Z", {}};
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "M" + std::to_string(i) + ".MSG";
    WriteText(name, "messages " + std::to_string(i));
    intent.steps.push_back(StepFor(ResetStepKind::Delete, name));
  }
  BeginReset(intent);

  const std::optional<ResetIntent> journal =
      DecodeResetIntent(ReadBytes(std::string(kResetJournalName)));
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->steps.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(journal->steps.back().name, "M2499.MSG");
  const std::optional<Manifest> manifest = DecodeManifest(
      ReadText(std::string(kBackupRootName) + "/" + StagingFolderName(intent.backupFolder) + "/" +
               std::string(kManifestName)));
  ASSERT_TRUE(manifest);
  ASSERT_EQ(manifest->entries.size(), static_cast<std::size_t>(kFiles));
  const std::string last = "messages " + std::to_string(kFiles - 1);
  EXPECT_EQ(manifest->entries.back().checksum,
            ChecksumOf(std::span(reinterpret_cast<const std::uint8_t*>(last.data()), last.size())));
}

}  // namespace
