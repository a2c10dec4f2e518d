/*
 * Checks creation and erasure when called directly with values, without a screen dialogue. The
 * quick team is compared with one made through the scripted screen, the full team is read back
 * from its file to see which inputs were kept, and erasure is judged by its returned outcome and
 * by the files left on disk.
 */
#include "create/team_creation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "create/quick_create.h"
#include "create/team_erasure.h"
#include "create_test_support.h"
#include "support/game_dir.h"

namespace {

class TeamCreationTest : public GameDirTest {};

TEST_F(TeamCreationTest, QuickTeamInOneCallIsTheTeamKWrites) {
  // The squad holds different players before each of the two creations, so data leaking from
  // memory into either file would make the records differ.
  for (int i = 1; i <= kMaxSquad; ++i) Squad[i] = MakePlayer("Old Player", 4, "Tail");
  script.Line("bykey").Line("13").Key(' ');
  ASSERT_EQ(RunUntilScriptEnds(QuickCreateTeam), ScriptRun::Finished);
  for (int i = 1; i <= kMaxSquad; ++i) Squad[i] = MakePlayer("Other Player", 2, "Mid");
  ASSERT_TRUE(CreateQuickTeam("bycall", 13));

  Bytes byKey = ReadBytes("bykey.DAT");
  Bytes byCall = ReadBytes("bycall.DAT");
  ASSERT_EQ(byCall.size(), 13 * kTeamRecordSize);
  // Only the message file's name tells them apart.
  const std::vector<TeamRecord> key = ReadTeamFile("bykey.DAT");
  const std::vector<TeamRecord> call = ReadTeamFile("bycall.DAT");
  EXPECT_EQ(call[0].MessageFile, "BYCALL.MSG");
  for (std::size_t i = 0; i < call.size(); ++i) {
    // The expected record is a copy of the one made by key, with the message file name replaced in
    // the first record, the only one where it differs.
    TeamRecord expected = key[i];
    if (i == 0) expected.MessageFile = "BYCALL.MSG";
    EXPECT_TRUE(SameRecord(call[i], expected)) << "record " << i + 1;
  }
  // A refused name is reported by the return value, and no file is created.
  EXPECT_FALSE(CreateQuickTeam("CON", 12));
  EXPECT_FALSE(std::filesystem::exists("CON.DAT"));
}

// The rules the screen's questions imply, kept when the values come from
// elsewhere: bowling only for a bowling style, stumpings only for a keeper,
// the not-out mark only with not-outs, derived figures computed.
TEST_F(TeamCreationTest, FullTeamKeepsOnlyWhatEachStyleIsAsked) {
  NewTeamHistory history;
  history.club = "Strollers";
  history.season = "1999";
  history.won = 3;
  // Twelve players, of whom only the first three are given a style and figures here. The others
  // keep their defaults apart from the name.
  std::vector<NewPlayer> players(12);
  for (std::size_t i = 0; i < players.size(); ++i) players[i].name = "P" + std::to_string(i + 1);
  // 52 runs from 10 overs give an economy rate of 5.2, and 52 runs for 4 wickets give an average
  // of 13.
  NewBowling figures;
  figures.type = "Fast";
  figures.overs = 10;
  figures.runsConceded = 52;
  figures.wickets = 4;
  players[0].style = 1;  // a Batsman given bowling figures, stumpings, no not-outs
  players[0].bowling = figures;
  players[0].stumpings = 5;
  players[0].highScoreNotOut = true;
  players[1].style = 2;
  players[1].bowling = figures;
  players[2].style = 3;
  players[2].stumpings = 5;
  // One not-out in 5 at-bats leaves 4 dismissals, so 200 runs give a batting average of 50. It
  // also lets the high score keep its mark.
  players[2].notOuts = 1;
  players[2].atBats = 5;
  players[2].totalRuns = 200;
  players[2].highScoreNotOut = true;
  ASSERT_TRUE(CreateFullTeam("full", history, players));

  const std::vector<TeamRecord> file = ReadTeamFile("full.DAT");
  ASSERT_EQ(file.size(), 12u);
  EXPECT_EQ(file[0].ClubName, "Strollers");
  EXPECT_EQ(file[0].GamesWon, 3);
  EXPECT_EQ(file[0].SquadSize, 12);
  // No manager was set in the history, so the placeholder is written.
  EXPECT_EQ(file[0].Manager, "[Vacant]");
  EXPECT_EQ(file[0].MessageFile, "FULL.MSG");
  EXPECT_EQ(file[0].BowlingType, "");
  EXPECT_EQ(file[0].Stumpings, 0);
  EXPECT_EQ(file[0].HighScoreNotOut, ' ');
  EXPECT_EQ(file[1].BowlingType, "Fast");
  // 5.2 has no exact binary form, so the expected value goes through the same Real6 rounding as
  // the stored one. The averages 13 and 50 are exact and need no such step.
  EXPECT_DOUBLE_EQ(file[1].EconomyRate, Real6::From(5.2));
  EXPECT_DOUBLE_EQ(file[1].BowlingAverage, 13.0);
  EXPECT_EQ(file[2].Stumpings, 5);
  EXPECT_EQ(file[2].HighScoreNotOut, '*');
  EXPECT_DOUBLE_EQ(file[2].BattingAverage, 50.0);
}

TEST_F(TeamCreationTest, EraseOutcomes) {
  WriteTeamFile("TEAM1.DAT", {MakePlayer("One")});
  WriteTeamFile("TEAM2.DAT", {MakePlayer("Two")});
  WriteTeamFile("TEAM3.DAT", {MakePlayer("Three")});
  // Order matters: the last case really deletes TEAM2.DAT, so the names that must fail to reach it
  // come before.
  const struct {
    const char* name;
    EraseOutcome outcome;
  } cases[] = {{"TEAM4.DAT", EraseOutcome::NotFound},
               {"TEAM2", EraseOutcome::NotFound},
               {"../TEAM2.DAT", EraseOutcome::NotFound},
               {"team1.dat", EraseOutcome::IsLoadedTeam},
               {"team2.dat", EraseOutcome::Deleted}};
  for (const auto& c : cases) EXPECT_EQ(EraseFile(c.name, "TEAM1.DAT"), c.outcome) << c.name;
  EXPECT_TRUE(std::filesystem::exists("TEAM1.DAT"));
  EXPECT_FALSE(std::filesystem::exists("TEAM2.DAT"));

  // A directory that takes no deletions: found, but not deleted.
  const auto writable = std::filesystem::status(".").permissions();
  // On POSIX systems removing a file needs write permission on its directory, not on the file, so
  // that is what is taken away.
  std::filesystem::permissions(".", std::filesystem::perms::owner_read |
                                        std::filesystem::perms::owner_exec);
  // The outcome is held until the permissions are restored, so the directory is writable again
  // before the checks run.
  const EraseOutcome locked = EraseFile("TEAM3.DAT", "TEAM1.DAT");
  std::filesystem::permissions(".", writable);
  EXPECT_EQ(locked, EraseOutcome::CannotDelete);
  EXPECT_TRUE(std::filesystem::exists("TEAM3.DAT"));
}

}  // namespace
