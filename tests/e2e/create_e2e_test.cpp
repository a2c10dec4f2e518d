// Key K on the real binary: a quick-created team that L then loads and D
// shows with no players.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace {

using CreateE2eTest = GameDirTest;

// Creates a team with K while another is loaded, then loads it with L and opens both tables with
// D, which must cope with a squad of empty slots.
TEST_F(CreateE2eTest, QuickCreatedTeamLoadsAndDisplaysWithNoPlayers) {
  WriteTeamFile(dir / "TEAM.DAT", std::vector<TeamRecord>(12, MakePlayer("Ann Archer")),
                "Test Club");

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "team.dat"));
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));

  tmux.SendText("k");
  ASSERT_TRUE(tmux.WaitForText("[Max 8 Characters no extension necessary] :"));
  EXPECT_EQ(tmux.Row(1), "Quick Create");
  EXPECT_EQ(tmux.CellAt(1, 1).DosColour(), kGreen);
  EXPECT_EQ(tmux.CellAt(1, 2).DosColour(), kYellow);
  tmux.SendText("lions");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("How many player slots to create?"));
  tmux.SendText("12");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForRow(16, "Now you must load your team to enable correct work upon it"));
  EXPECT_EQ(tmux.Row(14), "Team Creation Complete");
  tmux.SendText(" ");
  // The loaded team is still the current one.
  ASSERT_TRUE(tmux.WaitForText("Current Team : Test Club"));
  // The file keeps the case of the typed name and gets the extension in capitals. It is exactly
  // twelve records long, with no header.
  EXPECT_EQ(ReadBytes(dir / "lions.DAT").size(), 12 * kTeamRecordSize);

  tmux.SendText("l");
  ASSERT_TRUE(tmux.WaitForText("Name of File to Load"));
  // The list shows names in capitals, although the file on disk is lions.DAT.
  EXPECT_TRUE(tmux.WaitForText("LIONS.DAT"));
  tmux.SendText("lions.DAT");
  tmux.SendKeys({"Enter"});
  // K asked for no club name or season, so Team One here and 1998 in the table heading are the
  // values it filled in itself.
  ASSERT_TRUE(tmux.WaitForText("Current Team : Team One"));

  tmux.SendText("d");
  ASSERT_TRUE(tmux.WaitForRow(7, "Press ENTER For Bowlers"));
  EXPECT_EQ(tmux.Row(2), "1998 Team One");
  EXPECT_EQ(tmux.Row(4),
            "Player Name              Style        P   HS   Bats   NO    SR    Runs    Avr");
  // Empty slots are left out of the table: nothing stands between the heading in row 4 and the
  // prompt in row 7. The bowlers' table behaves the same way.
  EXPECT_EQ(tmux.Row(6), "");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForRow(7, "Press ENTER To Continue"));
  EXPECT_EQ(tmux.Row(2), "1998 Team One Bowlers");
  EXPECT_EQ(tmux.Row(6), "");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Current Team : Team One"));

  ASSERT_TRUE(QuitToDos(tmux));
}

}  // namespace
