// Key D on the real binary: both tables of a team on disk, with their
// colours, and back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"
#include "support/player_builder.h"

namespace {

using ViewE2eTest = GameDirTest;

// Players get the same figures except for the two averages, which are stored as given and not
// worked out: 200 runs from 5 innings with 1 not out would be 50, yet one player carries 10. The
// tables must print what the record holds.
TeamRecord Player(const char* name, std::uint8_t style, double battingAverage,
                  double bowlingAverage) {
  const TeamRecord batsman =
      WithBatting(MakePlayer(name, style), {.games = 4, .innings = 5, .notOuts = 1, .runs = 200,
                                            .average = battingAverage, .highScore = 87,
                                            .highScoreNotOut = '*'});
  return WithBowling(batsman, {.type = "Fast", .overs = 20, .wickets = 4, .conceded = 100,
                               .economy = 5, .average = bowlingAverage, .bestWickets = 3,
                               .bestRuns = 102});
}

TEST_F(ViewE2eTest, DisplayShowsBattingThenBowlingTableAndReturnsToTheMenu) {
  // The order on disk matches neither table. Batting runs from the highest average down (50, 20,
  // 10), bowling from the lowest up (25, 30). The batsman's bowling average of 5 would come first,
  // but he is left out of the bowlers, and the empty slot appears in neither table.
  std::vector<TeamRecord> team = {Player("Ann Bowler", 2, 10, 30), Player("Bob Batsman", 1, 50, 5),
                                  MakePlayer("[Empty Slot]"), Player("Cy Allrounder", 4, 20, 25)};
  // Only the first record carries the season that the headings show.
  team[0].Season = "1996/97";
  // Kept for the last check: viewing must leave the file's bytes as they were.
  const Bytes before = [&] {
    WriteTeamFile(dir / "TEAM.DAT", team, "Test Club");
    return ReadBytes(dir / "TEAM.DAT");
  }();

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  // The lower-case name must find TEAM.DAT.
  ASSERT_TRUE(StartAtMenu(tmux, "team.dat"));
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));
  tmux.SendText("d");

  // Three players fill rows 6 to 8 and row 9 is blank, so the prompt stands on row 10. Waiting for
  // the lowest row first lets the page be drawn before the others are read.
  ASSERT_TRUE(tmux.WaitForRow(10, "Press ENTER For Bowlers"));
  EXPECT_EQ(tmux.Row(2), "1996/97 Test Club");
  EXPECT_EQ(tmux.Row(4),
            "Player Name              Style        P   HS   Bats   NO    SR    Runs    Avr");
  EXPECT_EQ(tmux.Row(5), std::string(79, '-'));
  EXPECT_EQ(tmux.Row(6),
            "Bob Batsman              Batsman       4  87*    5     1    0.00    200  50.00");
  EXPECT_EQ(tmux.Row(7),
            "Cy Allrounder            All Rounder   4  87*    5     1    0.00    200  20.00");
  EXPECT_EQ(tmux.Row(8),
            "Ann Bowler               Bowler        4  87*    5     1    0.00    200  10.00");
  EXPECT_EQ(tmux.Row(9), "");
  EXPECT_EQ(tmux.CellAt(1, 2).DosColour(), kWhite);
  EXPECT_EQ(tmux.CellAt(1, 4).DosColour(), kGreen);
  EXPECT_EQ(tmux.CellAt(79, 5).DosColour(), kYellow);
  EXPECT_EQ(tmux.CellAt(45, 6).DosColour(), kWhite);
  EXPECT_EQ(tmux.CellAt(1, 10).DosColour(), kLightRed);

  tmux.SendKeys({"Enter"});
  // With two bowlers the prompt moves up to row 9.
  ASSERT_TRUE(tmux.WaitForRow(9, "Press ENTER To Continue"));
  EXPECT_EQ(tmux.Row(2), "1996/97 Test Club Bowlers");
  EXPECT_EQ(tmux.Row(4),
            "Bowler Name              Type        BB     O     W     R     E/R     Ave");
  EXPECT_EQ(tmux.Row(5), std::string(76, '-'));
  EXPECT_EQ(tmux.Row(6),
            "Cy Allrounder            Fast        3/102   20    4    100    5.00   25.00");
  EXPECT_EQ(tmux.Row(7),
            "Ann Bowler               Fast        3/102   20    4    100    5.00   30.00");
  EXPECT_EQ(tmux.Row(8), "");
  EXPECT_EQ(tmux.CellAt(1, 4).DosColour(), kGreen);
  EXPECT_EQ(tmux.CellAt(76, 5).DosColour(), kYellow);
  EXPECT_EQ(tmux.CellAt(1, 6).DosColour(), kWhite);
  EXPECT_EQ(tmux.CellAt(1, 9).DosColour(), kLightRed);

  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));
  ASSERT_TRUE(QuitToDos(tmux));
  EXPECT_EQ(ReadBytes(dir / "TEAM.DAT"), before);
}

}  // namespace
