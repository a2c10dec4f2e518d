/*
 * Keeps the loaded team in one shared squad array and moves it between memory and disk. LoadTeam
 * reads the file TeamFileName names, keeps its bytes in lastSeen and fills Squad and SquadCount. A
 * save goes the other way: Squad becomes bytes, the disk is read again, and where it no longer
 * matches lastSeen the two are merged before the changes go through the journal. lastSeen is
 * renewed only after that write. The blanking functions at the end change records in memory and
 * write nothing.
 */
#include "core/team_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/derived_figures.h"
#include "core/dos_files.h"
#include "core/dos_text.h"
#include "core/journal.h"
#include "core/runtime_error.h"
#include "core/team_merge.h"

// Counted from 1 through operator[], while Squad.elements counts from 0: Squad[1] and
// Squad.elements[0] are the same record, the one with the team-wide fields.
SquadArray Squad;
int SquadCount = 0;
std::string TeamFileName;

namespace {

// Kept apart from SquadCount because a team of no slots is still loaded, with a count of 0.
bool teamLoaded = false;

constexpr std::size_t kMostRead = kMaxSquad * kTeamRecordSize;

// Per file (DOS name, upper case), its first bytes as this run last read or
// wrote them: the base a save compares the disk with.
std::map<std::string, std::vector<std::uint8_t>> lastSeen;

// Upper case, so one file named in different letter cases shares one snapshot.
std::string SnapshotKey() { return UpperAscii(TeamFileName); }

void ClearSquad() {
  for (TeamRecord& r : Squad.elements) std::memset(RecordBytes(r), 0, kTeamRecordSize);
}

std::vector<std::uint8_t> SquadBytes(int count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kTeamRecordSize);
  for (int i = 0; i < count; ++i)
    std::memcpy(bytes.data() + static_cast<std::size_t>(i) * kTeamRecordSize,
                RecordBytes(Squad.elements[static_cast<std::size_t>(i)]), kTeamRecordSize);
  return bytes;
}

void PutIntoSquad(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i * kTeamRecordSize < bytes.size() && i < Squad.elements.size(); ++i)
    std::memcpy(RecordBytes(Squad.elements[i]), bytes.data() + i * kTeamRecordSize,
                kTeamRecordSize);
}

struct OnDisk {
  std::string realName;
  std::vector<std::uint8_t> bytes;  // at most the bytes asked for
};

OnDisk ReadForSave(std::size_t maxBytes) {
  const std::optional<std::string> real = FindDosFile(TeamFileName);
  // Not brought back: the sysop or the game meant it gone.
  if (!real) throw RuntimeError(kErrorFileNotFound, "write " + TeamFileName);
  return {*real, ReadFileForUpdate(*real, maxBytes)};
}

// Mine merged into what the disk holds now, where that is no longer what
// this run last saw; the merge goes into Squad too.
TeamSaveOutcome MergeWithDisk(const OnDisk& disk, std::size_t readUpTo,
                              std::vector<std::uint8_t>& mine, int count) {
  TeamSaveOutcome outcome;
  outcome.shownName = UpperAscii(disk.realName);
  const auto seen = lastSeen.find(SnapshotKey());
  if (seen == lastSeen.end()) return outcome;  // never read: nothing to compare with
  // Compared as far as this save reads.
  const std::span<const std::uint8_t> base(seen->second.data(),
                                           std::min(seen->second.size(), readUpTo));
  // Lengths count too: a base of 12 records against a disk of 13 is a difference even when the
  // first 12 agree.
  if (std::equal(base.begin(), base.end(), disk.bytes.begin(), disk.bytes.end())) return outcome;
  TeamMergeResult merged = MergeTeamFile(base, mine, disk.bytes, static_cast<std::size_t>(count));
  // Thrown before Squad changes or anything is written, so memory and file both stay as they were.
  if (!merged.isTeam) throw RuntimeError(kErrorAccessDenied, "write " + disk.realName);
  mine = std::move(merged.bytes);
  // Memory must follow the merge, or the next save would take the other side's values as changed
  // here and write the old ones back.
  PutIntoSquad(mine);
  outcome.merged = true;
  outcome.conflicts = std::move(merged.conflicts);
  return outcome;
}

}  // namespace

bool TeamLoaded() { return teamLoaded; }

bool HoldsTeam(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kTeamRecordSize) return false;
  TeamRecord first{};
  std::memcpy(RecordBytes(first), bytes.data(), kTeamRecordSize);
  return first.SquadSize >= 0 && first.SquadSize <= kMaxSquad;
}

// lastSeen stays, as its entries belong to file names and not to the team in memory.
void ResetTeamState() {
  ClearSquad();
  SquadCount = 0;
  TeamFileName.clear();
  teamLoaded = false;
}

// Returns the slot count, or -1 with squad untouched when the bytes hold no team.
int LoadTeamInto(SquadArray& squad, std::span<const std::uint8_t> bytes) {
  if (!HoldsTeam(bytes)) return -1;
  // Record 1 always: a team of no slots still has its team-wide fields there.
  std::memcpy(RecordBytes(squad[1]), bytes.data(), kTeamRecordSize);
  const int size = squad[1].SquadSize;
  // The lesser of whole records and slots: 14 slots over 12 whole records copies 12, and a
  // trailing partial record is ignored.
  const std::size_t toRead =
      std::min(bytes.size() / kTeamRecordSize, static_cast<std::size_t>(size));
  for (std::size_t i = 1; i < toRead; ++i)
    std::memcpy(RecordBytes(squad.elements[i]), bytes.data() + i * kTeamRecordSize,
                kTeamRecordSize);
  return size;
}

void LoadTeam() {
  const std::vector<std::uint8_t> bytes = ReadFileForUpdate(TeamFileName, kMostRead);
  lastSeen[SnapshotKey()] = bytes;
  const int size = LoadTeamInto(Squad, bytes);
  teamLoaded = size >= 0;
  if (!teamLoaded) {
    // Not a team: hold none, so nothing can write this file back as one.
    ClearSquad();
    SquadCount = 0;
    return;
  }
  SquadCount = size;
}

TeamSaveOutcome SaveTeam(int count) {
  count = std::clamp(count, 0, kMaxSquad);
  std::vector<std::uint8_t> mine = SquadBytes(count);
  const OnDisk disk = ReadForSave(kMostRead);
  TeamSaveOutcome outcome = MergeWithDisk(disk, kMostRead, mine, count);
  WriteThroughJournal(ChangesBetween(disk.realName, disk.bytes, mine, kTeamRecordSize));
  // Set after the write, so a write that throws leaves the old base for the next save to compare
  // with.
  lastSeen[SnapshotKey()] = mine;
  return outcome;
}

// At least record 1 goes out, because the team-wide fields live there even with no slots.
TeamSaveOutcome SaveLoadedTeam() { return SaveTeam(std::max(SquadCount, 1)); }

// Compares and merges only the first n records; a longer file keeps its tail.
TeamSaveOutcome SaveAddedSlot(int n) {
  n = std::clamp(n, 1, kMaxSquad);
  const std::size_t head = static_cast<std::size_t>(n) * kTeamRecordSize;
  std::vector<std::uint8_t> mine = SquadBytes(n);
  const OnDisk disk = ReadForSave(head);
  TeamSaveOutcome outcome = MergeWithDisk(disk, head, mine, n);
  struct stat st {};
  const std::uint64_t length =
      StatAt(disk.realName, st) ? static_cast<std::uint64_t>(st.st_size) : 0;
  // Records 1 and n, and after a merge any other the disk lacks.
  JournalWrite write = ChangesBetween(disk.realName, disk.bytes, mine, kTeamRecordSize);
  // The file may grow but not shrink: for n = 13 the head is 15470 bytes, so a file of 12 records
  // (14280) grows to that, while one of 14 (16660) keeps its length.
  write.newLength = std::max<std::uint64_t>(length, head);
  WriteThroughJournal(write);
  std::vector<std::uint8_t>& seen = lastSeen[SnapshotKey()];
  seen = disk.bytes;
  // Padded when the disk held fewer than n records, so that the copy below has room.
  seen.resize(std::max(seen.size(), head));
  std::copy(mine.begin(), mine.end(), seen.begin());
  return outcome;
}

void ClearTeamBestBowling(TeamRecord& r) {
  r.TeamBestBowlTextA = "";
  r.TeamBestBowlValueA = 0.0;
  r.TeamBestBowlValueB = 0.0;
  r.TeamBestBowlTextB = "";
  r.TeamBestBowlTextC = "";
}

void ClearTeamBestBatting(TeamRecord& r) {
  r.TeamBestBatTextA = "";
  r.TeamBestBatValueA = 0.0;
  r.TeamBestBatMark = ' ';
  r.TeamBestBatValueB = 0.0;
  r.TeamBestBatTextB = "";
  r.TeamBestBatTextC = "";
}

void ClearPartnership(TeamRecord& r) {
  r.PartnerValueA = 0;
  r.PartnerValueB = 0;
  r.PartnerTextA = "";
  r.PartnerTextB = "";
  r.PartnerMark = ' ';
}

// Leaves SquadSize and the team-wide fields alone, so record 1 can be blanked as a player without
// losing the team's history.
void BlankPlayerFields(TeamRecord& r) {
  // Field by field, as texts are assigned everywhere else: bytes past a
  // text's new length stay as they were.
  r.GamesPlayed = 0;
  r.PlayerName = kEmptySlotName;
  r.Style = 1;
  r.BowlingType = "";
  r.BestBowlLocation = "";
  r.BestBowlAgainst = "";
  r.BestBowlWickets = 0.0;
  r.BestBowlRuns = 0.0;
  r.HighScoreAgainst = "";
  r.HighScore = 0.0;
  r.HighScoreLocation = "";
  r.HighScoreNotOut = ' ';
  for (Real6* value : {&r.OversBowled, &r.WicketsTaken, &r.BowlingExtra, &r.RunsConceded,
                       &r.EconomyRate, &r.BowlingAverage, &r.AtBats, &r.TotalRuns,
                       &r.BattingAverage, &r.StrikeRate, &r.BallsFaced, &r.NotOuts})
    *value = 0.0;
  r.Catches = 0;
  r.Stumpings = 0;
  r.FiveWicketBags = 0;
  r.Fifties = 0;
  r.Hundreds = 0;
  r.BattingRole = "Opener";
}

void BlankPlayerRecord(int i) { BlankPlayerRecordOf(Squad[i]); }

// Goes further than BlankPlayerFields: the team results and the partnership are cleared as well.
// SquadSize, Season, ClubName and the BBS fields such as Manager keep their values.
void BlankPlayerRecordOf(TeamRecord& r) {
  BlankPlayerFields(r);
  ClearTeamBestBowling(r);
  ClearTeamBestBatting(r);
  r.TimesBattedSecond = 0.0;
  r.TeamFlag = ' ';
  r.TeamTally = 0;
  r.TeamGamesPlayed = 0.0;
  r.GamesWon = 0;
  r.GamesLost = 0;
  r.GamesTied = 0;
  r.TeamLowAgainst = "";
  r.TeamLowTotal = 0.0;
  r.TeamLowLocation = "";
  r.TeamLowWickets = 0.0;
  r.TeamLowOvers = 0.0;
  r.TeamLowBalls = 0;
  r.TeamHighTotal = 0.0;
  r.TeamHighWickets = 0.0;
  r.TeamHighOvers = 0.0;
  r.TeamHighBalls = 0;
  r.TeamHighLocation = "";
  r.TeamHighAgainst = "";
  r.TimesWonBattingFirst = 0;
  r.TimesWonBattingSecond = 0;
  ClearPartnership(r);
  r.TimesBattedFirst = 0;
}

void RecomputeBatting(int i) { RecomputeBattingOf(Squad[i]); }

void RecomputeBowling(int i) { RecomputeBowlingOf(Squad[i]); }
