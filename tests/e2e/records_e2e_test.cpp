// Key F on the real binary: a changed figure is saved on Q, so the menu's
// reload brings it back the next time the screen opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace {

using RecordsE2eTest = GameDirTest;

TEST_F(RecordsE2eTest, GamesWonChangedOnFreshenIsThereWhenItOpensAgain) {
  std::vector<TeamRecord> team;
  for (const char* name : {"Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo", "Kit",
                           "Lu"})
    team.push_back(MakePlayer(name));
  // Only the first record gets a figure, so the screen must show 3 before the edit and 17 after
  // it.
  team[0].GamesWon = 3;
  WriteTeamFile(dir / "TEAM.DAT", team, "Test Club");

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "team.dat"));
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));

  tmux.SendText("f");
  ASSERT_TRUE(tmux.WaitForRow(1, "Freshen Team Statistics"));
  // The space after the 3 keeps a longer number such as 30 from matching.
  EXPECT_TRUE(tmux.Row(5).starts_with("[B] Games Won    : 3 "));
  tmux.SendText("b");
  ASSERT_TRUE(tmux.WaitForRow(24, "Total Wins :"));
  tmux.SendText("17");
  tmux.SendKeys({"Enter"});
  // The prompt is on row 24 and the figure on row 5, so this waits for the screen to take the
  // entry, not for the typed echo.
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(5).starts_with("[B] Games Won    : 17 "); },
                             "games won shown as 17"));
  tmux.SendText("q");
  // Q saves, so the file is read only once the menu is back; an earlier read could find the old
  // bytes.
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));
  const Bytes saved = ReadBytes(dir / "TEAM.DAT");
  ASSERT_EQ(saved.size(), 12 * kTeamRecordSize);
  // GamesWon of the first record is stored low byte first: 17 gives 17, then 0.
  EXPECT_EQ(saved[705], 17);
  EXPECT_EQ(saved[706], 0);

  tmux.SendText("f");
  ASSERT_TRUE(tmux.WaitForRow(1, "Freshen Team Statistics"));
  // The right column starts at column 35.
  EXPECT_EQ(tmux.Row(5), "[B] Games Won    : 17" + std::string(13, ' ') +
                             "[2] Times Won Batting First    : 0");
  // The label and its colon fill columns 1 to 19, so column 20 holds the 1 of 17.
  EXPECT_EQ(tmux.CellAt(20, 5).DosColour(), kWhite);
  EXPECT_EQ(tmux.CellAt(35, 5).DosColour(), kWhite);
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));
  ASSERT_TRUE(QuitToDos(tmux));
}

}  // namespace
