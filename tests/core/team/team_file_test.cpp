#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "core/record/record_fields.h"
#include "core/files/runtime_error.h"
#include "core/team/team_file.h"
#include "support/call_points.h"
#include "support/game_dir.h"

namespace {

using TeamFileTest = GameDirTest;

constexpr Real6 TeamRecord::*kRealFields[] = {
    &TeamRecord::BestBowlWickets,
    &TeamRecord::BestBowlRuns,
    &TeamRecord::HighScore,
    &TeamRecord::TeamBestBowlValueA,
    &TeamRecord::TeamBestBowlValueB,
    &TeamRecord::TeamBestBatValueA,
    &TeamRecord::TeamBestBatValueB,
    &TeamRecord::OversBowled,
    &TeamRecord::WicketsTaken,
    &TeamRecord::BowlingExtra,
    &TeamRecord::RunsConceded,
    &TeamRecord::EconomyRate,
    &TeamRecord::BowlingAverage,
    &TeamRecord::TimesBattedSecond,
    &TeamRecord::AtBats,
    &TeamRecord::TotalRuns,
    &TeamRecord::BattingAverage,
    &TeamRecord::StrikeRate,
    &TeamRecord::BallsFaced,
    &TeamRecord::NotOuts,
    &TeamRecord::TeamGamesPlayed,
    &TeamRecord::TeamLowTotal,
    &TeamRecord::TeamLowWickets,
    &TeamRecord::TeamLowOvers,
    &TeamRecord::TeamHighTotal,
    &TeamRecord::TeamHighWickets,
    &TeamRecord::TeamHighOvers,
};

// Marks an element so a test can tell whether a load overwrote it.
void Mark(SquadArray& squad, int element, std::uint8_t value) {
  std::memset(RecordBytes(squad[element]), value, kTeamRecordSize);
}
bool IsMarked(const SquadArray& squad, int element, std::uint8_t value) {
  const std::uint8_t* bytes = RecordBytes(squad[element]);
  for (std::size_t i = 0; i < kTeamRecordSize; ++i)
    if (bytes[i] != value) return false;
  return true;
}

TEST_F(TeamFileTest, BlankRecordSavedHasTheFreshSlotBytes) {
  Mark(Squad, 1, 0xAB);
  Squad[1].SquadSize = 12;
  Squad[1].Season = "1996";
  Squad[1].ClubName = "Little Barwick";
  Squad[1].Manager = "A SYSOP";
  Squad[1].NeverDelete = 'Y';
  BlankPlayerRecord(Squad[1]);
  TeamFileName = "TEAM1.DAT";
  WriteBytes("TEAM1.DAT", Bytes{});  // a save writes an existing file
  SaveTeam(state.team, files, 1);

  const Bytes file = ReadBytes("TEAM1.DAT");
  ASSERT_EQ(file.size(), kTeamRecordSize);
  EXPECT_EQ(file[4], 12);
  EXPECT_EQ(std::string(file.begin() + 5, file.begin() + 17), "[Empty Slot]");
  EXPECT_EQ(file[30], 1);
  EXPECT_EQ(file[1038], 6);
  EXPECT_EQ(std::string(file.begin() + 1039, file.begin() + 1045), "Opener");
  for (std::size_t offset : {264, 447, 696, 1025}) EXPECT_EQ(file[offset], ' ') << offset;
  const TeamRecord saved = RecordAt(file, 0);
  for (Real6 TeamRecord::*field : kRealFields)
    EXPECT_EQ((saved.*field).bytes, (std::array<std::uint8_t, 6>{})) << ((saved.*field).Value());
  EXPECT_EQ(saved.GamesPlayed, 0);
  EXPECT_EQ(saved.Catches, 0);
  EXPECT_EQ(saved.PartnerValueA, 0);
  EXPECT_EQ(saved.TimesWonBattingSecond, 0);
  EXPECT_EQ(saved.BowlingType.bytes[0], 0);
  EXPECT_EQ(saved.TeamHighAgainst.bytes[0], 0);
  EXPECT_EQ(saved.PartnerTextB.bytes[0], 0);
  EXPECT_EQ(saved.TeamBestBowlTextC.bytes[0], 0);
  EXPECT_EQ(saved.TeamBestBatTextA.bytes[0], 0);
  // Team size, season, club name and the BBS block are the creators' to set.
  EXPECT_EQ(saved.SquadSize, 12);
  EXPECT_EQ(saved.Season, "1996");
  EXPECT_EQ(saved.ClubName, "Little Barwick");
  EXPECT_EQ(saved.Manager, "A SYSOP");
  EXPECT_EQ(saved.NeverDelete, 'Y');
  EXPECT_EQ(saved.MessageFile.bytes[0], 0xAB);
}

// Record 1 and the squad's records as far as the file has them are read;
// every other element is all zero bytes, as at start, whatever it held
// before the load and whatever the file holds past the squad.
TEST_F(TeamFileTest, LoadReadsTheSquadsRecordsAndZeroesEveryOtherElement) {
  const auto players = [](int n) {
    std::vector<TeamRecord> records;
    for (int i = 1; i <= n; ++i) records.push_back(MakePlayer("Player " + std::to_string(i)));
    return records;
  };
  const struct {
    const char* what;
    std::vector<TeamRecord> records;
    int squadSize;
    std::size_t partBytes;  // of a record after the whole ones
    int fromFile;
  } cases[] = {
      {"16 records, SquadSize 12", players(16), 12, 0, 12},
      {"3 records and part of a fourth, SquadSize 14", players(3), 14, 500, 3},
      {"12 records, SquadSize 12", players(12), 12, 0, 12},
      {"16 records, SquadSize 16", players(16), 16, 0, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TeamRecord> records = c.records;
    records[0].SquadSize = static_cast<std::int16_t>(c.squadSize);
    Bytes bytes = RecordsBytes(records);
    bytes.resize(bytes.size() + c.partBytes, 0x77);
    WriteBytes("TEAM1.DAT", bytes);
    for (int i = 1; i <= kMaxSquad; ++i) Mark(Squad, i, 0x5A);
    TeamFileName = "team1.dat";

    LoadTeam(state.team, files);

    EXPECT_TRUE(TeamLoaded(state.team));
    EXPECT_EQ(SquadCount, c.squadSize);
    for (int i = 1; i <= c.fromFile; ++i)
      EXPECT_EQ(Squad[i].PlayerName, "Player " + std::to_string(i)) << i;
    for (int i = c.fromFile + 1; i <= kMaxSquad; ++i) EXPECT_TRUE(IsMarked(Squad, i, 0)) << i;
  }
}

TEST_F(TeamFileTest, FileThatIsNoTeamLeavesNoTeamInMemory) {
  const auto withSize = [](int size) {
    TeamRecord r = MakePlayer("Somebody");
    r.SquadSize = static_cast<std::int16_t>(size);
    r.ClubName = "Not Really";
    return RecordsBytes({r, r});
  };
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"one byte short of a record", Bytes(kTeamRecordSize - 1, 0x01)},
      {"squad size 17", withSize(17)},
      {"squad size -1", withSize(-1)},
  };
  WriteTeamFile("GOOD.DAT", {MakePlayer("Real Player")}, "Real Club");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TeamFileName = "GOOD.DAT";
    LoadTeam(state.team, files);
    ASSERT_TRUE(TeamLoaded(state.team));

    WriteBytes("OTHER.DAT", c.bytes);
    TeamFileName = "OTHER.DAT";
    LoadTeam(state.team, files);

    EXPECT_FALSE(TeamLoaded(state.team));
    EXPECT_EQ(SquadCount, 0);
    for (int i = 1; i <= kMaxSquad; ++i) EXPECT_TRUE(IsMarked(Squad, i, 0)) << i;
    EXPECT_EQ(ReadBytes("OTHER.DAT"), c.bytes);
  }
}

// A team of no slots yet is a team: record 1 holds its own fields, and the
// elements past it are zero as for any team.
TEST_F(TeamFileTest, SquadSizeZeroLoadsRecordOneAsATeamOfNoSlots) {
  TeamRecord header = MakePlayer("Not A Player");
  header.Manager = "SOMEONE";
  WriteHeaderOnlyTeam("HEADER.DAT", {header, MakePlayer("Beyond")}, "Header Club");
  for (int i = 1; i <= kMaxSquad; ++i) Mark(Squad, i, 0x5A);
  TeamFileName = "HEADER.DAT";

  LoadTeam(state.team, files);

  EXPECT_TRUE(TeamLoaded(state.team));
  EXPECT_EQ(SquadCount, 0);
  EXPECT_EQ(Squad[1].SquadSize, 0);
  EXPECT_EQ(Squad[1].ClubName, "Header Club");
  EXPECT_EQ(Squad[1].Manager, "SOMEONE");
  for (int i = 2; i <= kMaxSquad; ++i) EXPECT_TRUE(IsMarked(Squad, i, 0)) << i;

  // The team's one record survives a save of its squad.
  SaveLoadedTeam(state.team, files);
  const std::vector<TeamRecord> saved = ReadTeamFile("HEADER.DAT");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].ClubName, "Header Club");
}

// A command's own team loads and saves as the screens' does, merge and all,
// and the screens' team, count and file name are not touched.
TEST_F(TeamFileTest, ATeamInWorkMergesAsTheScreensTeamDoesAndLeavesItAlone) {
  std::vector<TeamRecord> players;
  for (int i = 1; i <= 12; ++i) players.push_back(MakePlayer("Player " + std::to_string(i)));
  WriteTeamFile("TEAM1.DAT", players, "Little Barwick");
  WriteBytes("NOTEAM.DAT", Bytes(10, 1));
  TeamInMemory noTeam{"noteam.dat"};
  LoadTeam(noTeam, files);
  EXPECT_FALSE(TeamLoaded(noTeam));

  TeamInMemory team{"team1.dat"};
  LoadTeam(team, files);
  ASSERT_TRUE(TeamLoaded(team));
  EXPECT_EQ(team.SquadCount, 12);
  players.push_back(MakePlayer("Player 13"));  // the game adds a player meanwhile
  WriteTeamFile("TEAM1.DAT", players, "Little Barwick", 13);
  team.Squad[1].GamesLeftToday = 4;
  const TeamSaveOutcome outcome = SaveLoadedTeam(team, files);

  EXPECT_TRUE(outcome.merged);
  EXPECT_TRUE(outcome.conflicts.empty());
  EXPECT_EQ(team.SquadCount, 13);
  const std::vector<TeamRecord> saved = ReadTeamFile("TEAM1.DAT");
  ASSERT_EQ(saved.size(), 13u);
  EXPECT_EQ(saved[0].GamesLeftToday, 4);
  EXPECT_EQ(saved[12].PlayerName.View(), "Player 13");
  EXPECT_EQ(TeamFileName, "");
  EXPECT_EQ(SquadCount, 0);
  EXPECT_FALSE(TeamLoaded(state.team));
  EXPECT_TRUE(IsMarked(Squad, 1, 0));
}

TEST_F(TeamFileTest, LoadOfAMissingFileIsRuntimeError2) {
  TeamFileName = "GONE.DAT";
  try {
    LoadTeam(state.team, files);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 2);
  }
}

TEST_F(TeamFileTest, UnchangedTeamSavesByteIdentical) {
  std::vector<TeamRecord> records = {MakePlayer("Alf Stokes"), MakePlayer("Bert Oddie", 2)};
  records[0].SquadSize = 2;
  // Bytes the game may leave behind: past a text's length, and in a zero real.
  records[0].PlayerName = "Alf Stokes-Whitworth";
  records[0].PlayerName = "Alf Stokes";
  records[0].ClubName.bytes[0] = 40;  // length byte above the capacity
  records[1].HighScore.bytes = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
  records[1].Manager.bytes[30] = 0xEE;
  const Bytes original = RecordsBytes(records);
  WriteBytes("TEAM1.DAT", original);
  TeamFileName = "TEAM1.DAT";

  LoadTeam(state.team, files);
  EXPECT_EQ(Squad[1].ClubName.View().size(), 30u);
  EXPECT_EQ(Squad[2].HighScore.Value(), 0.0);
  SaveTeam(state.team, files, SquadCount);

  EXPECT_EQ(ReadBytes("TEAM1.DAT"), original);
}

TEST_F(TeamFileTest, SaveWritesExactlyCountRecords) {
  std::vector<TeamRecord> records;
  for (int i = 1; i <= 16; ++i) records.push_back(MakePlayer("Player " + std::to_string(i)));
  WriteTeamFile("TEAM1.DAT", records, "Little Barwick", 12);
  TeamFileName = "TEAM1.DAT";
  LoadTeam(state.team, files);

  SaveTeam(state.team, files, SquadCount);
  EXPECT_EQ(ReadBytes("TEAM1.DAT").size(), 12 * kTeamRecordSize);
  SaveTeam(state.team, files, kMaxSquad);
  EXPECT_EQ(ReadBytes("TEAM1.DAT").size(), 16 * kTeamRecordSize);
  LoadTeam(state.team, files);
  EXPECT_EQ(SquadCount, 12);
}

// The game writing Catches of record 1 in place, as a node does, with no
// lock and past the seam.
void GameWritesCatches(std::int16_t value) {
  const RecordField* f = FindRecordField("Catches");
  const int fd = ::open("TEAM1.DAT", O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                 static_cast<std::uint8_t>(value >> 8)};
  EXPECT_EQ(::pwrite(fd, bytes, 2, static_cast<off_t>(f->offset)), 2);
  ::close(fd);
}

// Every save path writes only the fields it changed: a game write to
// another field of the same record survives at whichever of the save's
// calls it lands, the last between its read and its write included.
TEST_F(TeamFileTest, AGameWriteToAnotherFieldOfTheRecordSurvivesAtEveryCallOfTheSave) {
  struct Path {
    const char* name;
    std::function<void()> save;  // sets Manager of record 1, then saves
  };
  const Path paths[] = {
      {"SaveLoadedTeam", [&] { Squad[1].Manager = "NEW BOSS"; SaveLoadedTeam(state.team, files); }},
      {"SaveTeam", [&] { Squad[1].Manager = "NEW BOSS"; SaveTeam(state.team, files, SquadCount); }},
      {"SaveAddedSlot",
       [&] {
         Squad[1].Manager = "NEW BOSS";
         Squad[1].SquadSize = 13;
         BlankPlayerRecord(Squad[13]);
         SaveAddedSlot(state.team, files, 13);
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    const auto fresh = [&] {
      std::vector<TeamRecord> players;
      for (int i = 1; i <= 12; ++i) players.push_back(MakePlayer("Player " + std::to_string(i)));
      WriteTeamFile("TEAM1.DAT", players, "Little Barwick");
      TeamFileName = "TEAM1.DAT";
      LoadTeam(state.team, files);
    };
    fresh();
    const int calls = CountCalls(path.save);
    ASSERT_GT(calls, 3);
    for (int at = 1; at <= calls; ++at) {
      SCOPED_TRACE("game write at call " + std::to_string(at));
      fresh();
      RunActingAtCall(path.save, at,
                      [at] { GameWritesCatches(static_cast<std::int16_t>(700 + at)); });
      const std::vector<TeamRecord> saved = ReadTeamFile("TEAM1.DAT");
      ASSERT_GE(saved.size(), 12u);
      EXPECT_EQ(saved[0].Catches, 700 + at);
      EXPECT_EQ(saved[0].Manager.View(), "NEW BOSS");
      EXPECT_FALSE(std::filesystem::exists(".TEAM1.DAT.journal"));
    }
  }
}

}  // namespace
