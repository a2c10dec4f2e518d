// Any bytes as a team file: the load must stay inside the 16 elements, and a
// team saved unchanged must come back record for record as it was read.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/record/record_fields.h"
#include "core/record/derived_figures.h"
#include "core/team/team_file.h"
#include "fuzz_support.h"

namespace {

constexpr const char* kFileName = "TEAM.DAT";

bool AllZero(const std::uint8_t* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

// Every 6-byte real converts exactly to a double, so storing the value read
// must give back the very bytes (a zero exponent reads as 0 and stores as
// six zero bytes).
void CheckRealsRoundTrip(const TeamRecord& r) {
  for (const Real6* field :
       {&r.BestBowlWickets, &r.BestBowlRuns, &r.HighScore, &r.TeamBestBowlValueA,
        &r.TeamBestBowlValueB, &r.TeamBestBatValueA, &r.TeamBestBatValueB, &r.OversBowled,
        &r.WicketsTaken, &r.BowlingExtra, &r.RunsConceded, &r.EconomyRate, &r.BowlingAverage,
        &r.TimesBattedSecond, &r.AtBats, &r.TotalRuns, &r.BattingAverage, &r.StrikeRate,
        &r.BallsFaced, &r.NotOuts, &r.TeamGamesPlayed, &r.TeamLowTotal, &r.TeamLowWickets,
        &r.TeamLowOvers, &r.TeamHighTotal, &r.TeamHighWickets, &r.TeamHighOvers}) {
    const Real6 again = Real6::From(field->Value());
    if (field->bytes[0] == 0)
      Require(again.bytes == Real6{}.bytes, "a zero real must store as six zero bytes");
    else
      Require(again.bytes == field->bytes, "a real read from a record must store back unchanged");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Require(::chdir(MakeScratchDirectory("team").c_str()) == 0, "cannot enter the scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  WriteFileBytes(kFileName, input);
  FilesMemory files;
  TeamInMemory team{kFileName};
  LoadTeam(team, files);
  const SquadArray& Squad = team.Squad;
  const int& SquadCount = team.SquadCount;

  const std::size_t wholeRecords = size / kTeamRecordSize;
  std::int16_t declared = 0;
  if (size >= 4) std::memcpy(&declared, data + 2, 2);  // SquadSize, little-endian
  const bool isTeam = wholeRecords > 0 && declared >= 0 && declared <= kMaxSquad;
  Require(TeamLoaded(team) == isTeam, "a team is a whole record with a squad size of 0 to 16");
  if (!isTeam) {
    Require(SquadCount == 0, "a file that is no team sets no count");
    for (const TeamRecord& r : Squad.elements)
      Require(AllZero(RecordBytes(r), kTeamRecordSize), "a file that is no team leaves no squad");
    Require(ReadFileBytes(kFileName) == Bytes(input.begin(), input.end()),
            "loading changed the file");
    return 0;
  }
  Require(SquadCount == declared, "the count follows record 1's squad size");

  for (int i = 1; i <= SquadCount; ++i) CheckRealsRoundTrip(Squad[i]);

  // A team of no slots still keeps its header record.
  const int savedCount = std::max(SquadCount, 1);
  SaveLoadedTeam(team, files);
  const Bytes saved = ReadFileBytes(kFileName);
  Require(saved.size() == static_cast<std::size_t>(savedCount) * kTeamRecordSize,
          "the save writes SquadCount records, at least one");
  const std::size_t read =
      std::min<std::size_t>(wholeRecords, static_cast<std::size_t>(savedCount));
  Require(std::memcmp(saved.data(), data, read * kTeamRecordSize) == 0,
          "records saved unchanged must keep every byte");
  // Slots the short file did not fill hold zero in every field, whatever
  // memory held: a load leaves nothing of an earlier one. (A part record's
  // bytes past a text's length may stay: they carry no value.)
  const TeamRecord zero{};
  for (std::size_t i = read; i < static_cast<std::size_t>(savedCount); ++i) {
    const TeamRecord r = RecordAt(saved, i);
    for (const RecordField& f : RecordFields())
      Require(SameFieldValue(f, FieldBytes(r, f), FieldBytes(zero, f)),
              "slots past the end of the file must be written as zero records");
  }

  // The derived figures of any record, however odd its numbers, must be
  // computable without overflow or a trap.
  for (int i = 1; i <= SquadCount; ++i) {
    RecomputeBatting(team.Squad[i]);
    RecomputeBowling(team.Squad[i]);
  }
  return 0;
}
