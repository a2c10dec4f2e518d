#include "core/team/team_file.h"

#include <map>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/record/derived_figures.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/team/team_merge.h"

namespace {

constexpr std::size_t kMostRead = kMaxSquad * kTeamRecordSize;

std::string SeenKey(std::string_view fileName) { return UpperAscii(fileName); }

void ClearSquad(SquadArray& squad) {
  for (TeamRecord& r : squad.elements) std::memset(RecordBytes(r), 0, kTeamRecordSize);
}

std::vector<std::uint8_t> SquadBytes(const SquadArray& squad, int count) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(count) * kTeamRecordSize);
  for (int i = 0; i < count; ++i) AppendRecord(bytes, squad.elements[static_cast<std::size_t>(i)]);
  return bytes;
}

void PutIntoSquad(SquadArray& squad, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i * kTeamRecordSize < bytes.size() && i < squad.elements.size(); ++i)
    squad.elements[i] = RecordAt(bytes, i);
}

SeenTeam Seen(std::vector<std::uint8_t> file, const SquadArray& squad) {
  return {std::move(file), SquadBytes(squad, kMaxSquad)};
}

struct FileAsRead {
  std::string realName;
  std::vector<std::uint8_t> bytes;  // at most the bytes asked for
};

FileAsRead ReadForSave(const std::string& fileName, std::size_t maxBytes) {
  const std::optional<std::string> real = FindDosFile(fileName);
  // Not brought back: the sysop or the game meant it gone.
  if (!real) throw RuntimeError(kErrorFileNotFound, "write " + fileName);
  return {*real, ReadFileForUpdate(*real, maxBytes)};
}

// The base of each record: the file's as last seen, and where the file had
// no such record, the element as it stood in memory then (so a record only
// the game has written since is no change of ours).
std::vector<std::uint8_t> MergeBase(const SeenTeam& seen) {
  std::vector<std::uint8_t> base = seen.memory;
  base.resize(std::max(base.size(), seen.file.size()));
  const std::size_t whole = seen.file.size() / kTeamRecordSize * kTeamRecordSize;
  std::copy(seen.file.begin(), seen.file.begin() + static_cast<std::ptrdiff_t>(whole),
            base.begin());
  return base;
}

bool SameAsSeen(const SeenTeam& seen, const FileAsRead& disk, std::size_t readUpTo) {
  const auto end = seen.file.begin() +
                   static_cast<std::ptrdiff_t>(std::min(seen.file.size(), readUpTo));
  return std::equal(seen.file.begin(), end, disk.bytes.begin(), disk.bytes.end());
}

// The squad's first count records, merged into what the disk holds now
// where that is no longer what this run last saw (the merge goes into the
// squad too). Where the count follows the team, it becomes the merged
// SquadSize, at least record 1: the game may have added a player meanwhile.
std::vector<std::uint8_t> MergedWithDisk(SquadArray& squad, const SeenTeam* seen,
                                         const FileAsRead& disk, std::size_t readUpTo, int& count,
                                         bool countFollowsTeam, TeamSaveOutcome& outcome) {
  outcome.shownName = UpperAscii(disk.realName);
  std::vector<std::uint8_t> mine = SquadBytes(squad, kMaxSquad);
  // Never read: nothing to compare with.
  if (!seen || SameAsSeen(*seen, disk, readUpTo)) {
    mine.resize(static_cast<std::size_t>(count) * kTeamRecordSize);
    return mine;
  }
  const std::vector<std::uint8_t> base = MergeBase(*seen);
  if (countFollowsTeam) {
    const TeamMergeResult first = MergeTeamFile(base, mine, disk.bytes, 1);
    if (first.isTeam) {
      const TeamRecord team = RecordAt(first.bytes, 0);
      count = std::clamp<int>(team.SquadSize, 1, kMaxSquad);
    }
  }
  TeamMergeResult merged = MergeTeamFile(base, mine, disk.bytes, static_cast<std::size_t>(count));
  if (!merged.isTeam) throw RuntimeError(kErrorAccessDenied, "write " + disk.realName);
  PutIntoSquad(squad, merged.bytes);
  outcome.merged = true;
  outcome.conflicts = std::move(merged.conflicts);
  return std::move(merged.bytes);
}

// The whole team saved as count records, or, where the count follows the
// team, as the merged team's SquadSize, which squadCount then takes. seen
// becomes what the save wrote.
TeamSaveOutcome SaveWhole(const std::string& fileName, SquadArray& squad, int& squadCount,
                          std::optional<SeenTeam>& seen, int count, bool countFollowsTeam) {
  const FileAsRead disk = ReadForSave(fileName, kMostRead);
  TeamSaveOutcome outcome;
  std::vector<std::uint8_t> mine = MergedWithDisk(squad, seen ? &*seen : nullptr, disk, kMostRead,
                                                  count, countFollowsTeam, outcome);
  if (outcome.merged && countFollowsTeam) squadCount = squad[1].SquadSize;
  const JournalWrite write = FieldChangesBetween(disk.realName, disk.bytes, mine);
  WriteThroughJournal(write);
  seen = Seen(AfterWrite(disk.bytes, write), squad);
  return outcome;
}

bool SameSlot(const SquadArray& squad, int i, const std::vector<std::uint8_t>& memory) {
  const std::size_t at = static_cast<std::size_t>(i - 1) * kTeamRecordSize;
  return memory.size() >= at + kTeamRecordSize &&
         std::memcmp(RecordBytes(squad[i]), memory.data() + at, kTeamRecordSize) == 0;
}

void PutSlot(std::vector<std::uint8_t>& memory, int i, const TeamRecord& r) {
  const std::size_t at = static_cast<std::size_t>(i - 1) * kTeamRecordSize;
  if (memory.size() >= at + kTeamRecordSize)
    std::memcpy(memory.data() + at, RecordBytes(r), kTeamRecordSize);
}

// Record i as the file holds it, a part record's missing bytes zero.
TeamRecord FileRecordOrZero(const std::vector<std::uint8_t>& file, int i) {
  TeamRecord r{};
  std::memset(RecordBytes(r), 0, kTeamRecordSize);
  const std::size_t at = static_cast<std::size_t>(i - 1) * kTeamRecordSize;
  if (at < file.size())
    std::memcpy(RecordBytes(r), file.data() + at, std::min(kTeamRecordSize, file.size() - at));
  return r;
}

// What the files' memory holds of the team's file, copied for a save and
// put back.
std::optional<SeenTeam> TakeSeen(const TeamInMemory& team, const FilesMemory& files) {
  const auto it = files.teams.find(SeenKey(team.TeamFileName));
  if (it == files.teams.end()) return std::nullopt;
  return it->second;
}

void PutSeen(const TeamInMemory& team, FilesMemory& files, std::optional<SeenTeam> seen) {
  if (seen) files.teams[SeenKey(team.TeamFileName)] = std::move(*seen);
}

}  // namespace

int LoadTeamInto(SquadArray& squad, std::span<const std::uint8_t> bytes) {
  if (!HoldsTeam(bytes)) return -1;
  // Record 1, then the squad's records as far as the file has them. Every
  // other element is zero, as at start: nothing an earlier team or a
  // creation left there can count in the squad check.
  const std::size_t size = static_cast<std::size_t>(RecordAt(bytes, 0).SquadSize);
  const std::size_t read = std::min({std::max<std::size_t>(size, 1),
                                     bytes.size() / kTeamRecordSize, squad.elements.size()});
  // Each element written once, the records in one copy and the rest
  // cleared: check loads every team of a league.
  auto* elements = reinterpret_cast<std::uint8_t*>(squad.elements.data());
  std::memcpy(elements, bytes.data(), read * kTeamRecordSize);
  std::memset(elements + read * kTeamRecordSize, 0,
              (squad.elements.size() - read) * kTeamRecordSize);
  return squad[1].SquadSize;
}

void LoadTeam(TeamInMemory& team, FilesMemory& files) {
  std::vector<std::uint8_t> bytes = ReadFileForUpdate(team.TeamFileName, kMostRead);
  const int size = LoadTeamInto(team.Squad, bytes);
  // No team: the squad all zero, so nothing can write this file back as one.
  if (size < 0) ClearSquad(team.Squad);
  team.loaded = size >= 0;
  team.SquadCount = std::max(size, 0);
  PutSeen(team, files, Seen(std::move(bytes), team.Squad));
}

TeamSaveOutcome SaveTeam(TeamInMemory& team, FilesMemory& files, int count) {
  count = std::clamp(count, 0, kMaxSquad);
  SquadArray& Squad = team.Squad;
  std::optional<SeenTeam> seen = TakeSeen(team, files);
  // A slot past the squad that the sysop left alone is written as the
  // file's own record, zero past the file's end: the load never read it.
  SquadArray saved = Squad;
  const int squadEnd = std::max(team.SquadCount, 1);
  std::vector<int> keptFromFile;
  for (int i = squadEnd + 1; seen && i <= count; ++i)
    if (SameSlot(Squad, i, seen->memory)) {
      saved[i] = FileRecordOrZero(seen->file, i);
      keptFromFile.push_back(i);
    }
  TeamSaveOutcome outcome =
      SaveWhole(team.TeamFileName, saved, team.SquadCount, seen, count, false);
  for (int i = 1; i <= kMaxSquad; ++i)
    if (std::find(keptFromFile.begin(), keptFromFile.end(), i) == keptFromFile.end())
      Squad[i] = saved[i];
  // What memory held of those slots is the next save's base, not the file's.
  for (int i : keptFromFile) PutSlot(seen->memory, i, Squad[i]);
  PutSeen(team, files, std::move(seen));
  return outcome;
}

TeamSaveOutcome SaveLoadedTeam(TeamInMemory& team, FilesMemory& files) {
  std::optional<SeenTeam> seen = TakeSeen(team, files);
  TeamSaveOutcome outcome = SaveWhole(team.TeamFileName, team.Squad, team.SquadCount, seen,
                                      std::max(team.SquadCount, 1), true);
  PutSeen(team, files, std::move(seen));
  return outcome;
}

TeamSaveOutcome SaveAddedSlot(TeamInMemory& team, FilesMemory& files, int n) {
  n = std::clamp(n, 1, kMaxSquad);
  SquadArray& Squad = team.Squad;
  const std::size_t head = static_cast<std::size_t>(n) * kTeamRecordSize;
  const FileAsRead disk = ReadForSave(team.TeamFileName, head);
  TeamSaveOutcome outcome;
  std::optional<SeenTeam> seen = TakeSeen(team, files);
  // Where the file had no record n, the fresh slot is the base: a record
  // the game has written there since is no change of ours.
  if (seen) PutSlot(seen->memory, n, Squad[n]);
  const std::vector<std::uint8_t> mine =
      MergedWithDisk(Squad, seen ? &*seen : nullptr, disk, head, n, false, outcome);
  struct stat st {};
  const std::uint64_t length =
      StatAt(disk.realName, st) ? static_cast<std::uint64_t>(st.st_size) : 0;
  // Fields of records 1 and n, and after a merge of any other the disk lacks.
  JournalWrite write = FieldChangesBetween(disk.realName, disk.bytes, mine);
  std::vector<std::uint8_t> file = AfterWrite(disk.bytes, write);
  write.newLength = std::max<std::uint64_t>(length, head);
  WriteThroughJournal(write);
  PutSeen(team, files, Seen(std::move(file), Squad));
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

TeamRecord BlankRecord() {
  TeamRecord r{};
  std::memset(RecordBytes(r), 0, kTeamRecordSize);
  BlankPlayerRecord(r);
  return r;
}

void BlankPlayerRecord(TeamRecord& r) {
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
