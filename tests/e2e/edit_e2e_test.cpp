// Key U on the real binary: a player's runs changed in the editor reach the
// file and the display, and leaving runs the squad check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "core/record/team_record.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace {

// Twelve players meeting every rule of squad make-up, the keeper in slot 12.
std::vector<TeamRecord> BalancedTwelve() {
  // The list starts at index 0, so team[11], the record pushed last, is the player in slot 12.
  std::vector<TeamRecord> team = BalancedSquad();
  team[3].Style = 4;
  team.push_back(MakePlayer("Player 12", 3, "Mid"));
  for (TeamRecord& p : team) {
    // Everyone gets the same average, 80 runs over 10 - 2 = 8 completed innings, so a single edit
    // is enough to change the display order.
    p.AtBats = 10.0;
    p.NotOuts = 2.0;
    p.TotalRuns = 80.0;
    p.BattingAverage = 10.0;
  }
  return team;
}

using EditE2eTest = GameDirTest;

TEST_F(EditE2eTest, NewRunTotalReachesTheFileAndTheDisplay) {
  WriteTeamFile(dir / "TEAM.DAT", BalancedTwelve(), "Test Club");
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  // The name is typed in lower case although the file on disk is TEAM.DAT.
  ASSERT_TRUE(StartAtMenu(tmux, "team.dat"));
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));

  tmux.SendText("u");
  ASSERT_TRUE(tmux.WaitForRow(2, "Statistics"));
  EXPECT_EQ(tmux.Row(9), " 3   Player 3                 Batsman");
  // The player number is a typed line ended by Enter, while the field letter on the next screen
  // acts as a single key.
  tmux.SendText("3");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForRow(2, "Editing Individual Statistics"));
  EXPECT_EQ(tmux.CellAt(1, 2).DosColour(), kGreen);
  tmux.SendText("f");
  ASSERT_TRUE(tmux.WaitForRow(24, "Enter Total Runs :"));
  tmux.SendText("400");
  tmux.SendKeys({"Enter"});
  // The space after 400 keeps a longer number such as 4000 from matching.
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(11).starts_with("[F] Total Runs : 400 "); },
                             "runs shown as 400"));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForRow(2, "Statistics"));
  tmux.SendText("q");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));

  // Read only once the menu is back, so the editor has finished with the file.
  const std::vector<TeamRecord> saved = ReadTeamFile(dir / "TEAM.DAT");
  ASSERT_EQ(saved.size(), 16u);
  EXPECT_EQ(static_cast<double>(saved[2].TotalRuns), 400.0);
  // The average follows from the new total: 400 / (10 - 2) = 50.
  EXPECT_EQ(static_cast<double>(saved[2].BattingAverage), 50.0);

  // The display sorts by average, so the edited player now heads the table.
  tmux.SendText("d");
  ASSERT_TRUE(tmux.WaitForText("Press ENTER For Bowlers"));
  const std::string top = tmux.Row(6);
  EXPECT_TRUE(top.starts_with("Player 3 ") && top.ends_with(" 400  50.00")) << tmux.ScreenDump();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Press ENTER To Continue"));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));
  ASSERT_TRUE(QuitToDos(tmux));
}

TEST_F(EditE2eTest, LeavingWithoutAKeeperShowsTheBlinkingRedError) {
  std::vector<TeamRecord> team = BalancedTwelve();
  // Slot 12 holds the only keeper, so this one change breaks a single rule of an otherwise valid
  // squad.
  team[11].Style = 1;
  WriteTeamFile(dir / "TEAM.DAT", team, "Test Club");
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "team.dat"));
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));

  tmux.SendText("u");
  ASSERT_TRUE(tmux.WaitForRow(2, "Statistics"));
  tmux.SendText("Q");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForRow(5, "Errors in Team : No Wicket Keeper!"));
  const CapturedCell title = tmux.CellAt(1, 5);
  EXPECT_EQ(title.DosColour(), kRed);
  EXPECT_TRUE(title.blink);
  // The text below the title is steady white, so red and blink must not carry over.
  EXPECT_EQ(tmux.CellAt(1, 7).DosColour(), kWhite);
  EXPECT_FALSE(tmux.CellAt(1, 7).blink);
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));
  // The failed check does not keep the user in the editor, and the file still holds sixteen whole
  // records.
  EXPECT_EQ(ReadBytes(dir / "TEAM.DAT").size(), 16 * kTeamRecordSize);
  ASSERT_TRUE(QuitToDos(tmux));
}

}  // namespace
