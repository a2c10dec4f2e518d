// The complete reset on the real binary: S, R, Y over two teams and the
// game's state files, then the forced team load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "core/reset/reset_journal.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

// Builds twelve players with the same 321 runs and 9 games, so a reset has figures to clear. The
// manager, the never-delete mark and the message file belong to the whole team and go into the
// first record alone.
std::vector<TeamRecord> Team(char neverDelete, std::string_view messageFile) {
  std::vector<TeamRecord> team;
  for (int i = 1; i <= 12; ++i) {
    TeamRecord p = MakePlayer("Player " + std::to_string(i), 1, "Mid");
    p.TotalRuns = 321.0;
    p.GamesPlayed = 9;
    team.push_back(p);
  }
  team[0].Manager = "SOMEONE";
  team[0].NeverDelete = neverDelete;
  team[0].MessageFile = messageFile;
  return team;
}

using AdminE2eTest = GameDirTest;

// Loads the team that the reset will delete, resets from the settings screen, checks the disk,
// then loads the surviving team from the list the program puts up.
TEST_F(AdminE2eTest, CompleteResetLeavesTheNeverDeleteTeamVacantAndForcesALoad) {
  // The two teams differ in the never-delete mark. GONE.DAT is also the one loaded, so its
  // deletion leaves the program without a current team and makes the forced load necessary.
  WriteTeamFile(dir / "GONE.DAT", Team('N', "GONE.MSG"), "Gone CC");
  WriteTeamFile(dir / "KEPT.DAT", Team('Y', "KEPT.MSG"), "Kept CC");
  // Both message files exist on disk under the names held in the first records. The contents don't
  // matter, since afterwards the test asks just whether each file exists.
  for (const char* f :
       {"GONE.MSG", "KEPT.MSG", "CHAMP.PVL", "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"})
    WriteText(dir / f, "state");
  // The two numbers differ on purpose: after the reset the second must equal the first, so 67
  // turns into 30.
  WriteText(dir / "SYSTEM.PVL", "30\r\n67\r\n");
  WriteText(dir / "CONFIG.PVL", "Board\r\n1\r\n10\r\n37\r\n0\r\n");

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "gone.dat"));
  ASSERT_TRUE(tmux.WaitForText("Current Team : Gone CC"));
  tmux.SendText("s");
  ASSERT_TRUE(tmux.WaitForRow(1, "Setup BBS Configuration"));
  tmux.SendText("r");
  ASSERT_TRUE(tmux.WaitForText("Are you sure you want to do this Y/N"));
  // The 32 characters of the question and a blank fill columns 1 to 33, so column 34 is the Y of
  // Y/N, which has its own colour.
  EXPECT_EQ(tmux.CellAt(1, 17).DosColour(), kLightRed);
  EXPECT_EQ(tmux.CellAt(34, 17).DosColour(), kWhite);
  tmux.SendText("y");

  // The disk may be read once this row is up; before it the reset could still be at work on the
  // files.
  ASSERT_TRUE(tmux.WaitForRow(1, "Reset is Complete!"));
  EXPECT_EQ(tmux.CellAt(1, 1).DosColour(), kGreen);
  // KEPT.MSG is in this list although KEPT.DAT is not: the mark saves a team's data file but not
  // its messages.
  for (const char* gone : {"GONE.DAT", "GONE.MSG", "KEPT.MSG", "CHAMP.PVL", "RESIGN.PVL",
                           "WORLD.MSG", "RECORD.PVL"})
    EXPECT_FALSE(fs::exists(dir / gone)) << gone;
  EXPECT_EQ(ReadText(dir / "SYSTEM.PVL"), "30\r\n30\r\n");
  const std::vector<TeamRecord> kept = ReadTeamFile(dir / "KEPT.DAT");
  ASSERT_EQ(kept.size(), 12u);
  // The kept team loses its manager and its figures but not its players: index 3 is still Player
  // 4, with 321 runs and 9 games now at zero.
  EXPECT_EQ(kept[0].Manager.View(), "[Vacant]");
  EXPECT_EQ(kept[3].PlayerName.View(), "Player 4");
  EXPECT_EQ(static_cast<double>(kept[3].TotalRuns), 0.0);
  EXPECT_EQ(kept[3].GamesPlayed, 0);

  // The key leaves the completion screen for the load list, where the surviving team stands in row
  // 6. Loading it leads back to the settings screen, not the main menu, hence the extra q before
  // the team name is looked for.
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(6, "KEPT.DAT"));
  tmux.SendText("kept.dat");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForRow(1, "Setup BBS Configuration"));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForText("Current Team : Kept CC"));
  ASSERT_TRUE(QuitToDos(tmux));
  // The first three settings survive, the fourth goes from 37 to 0, and the last is written as a
  // real in exponent form with a leading blank.
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), "Board\r\n1\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
}

// A SYSTEM.PVL that holds no numbers ends the run on the game length screen,
// which was cleared before the read: the report follows that cleared screen,
// not the settings menu of the last key wait.
TEST_F(AdminE2eTest, ABrokenChampionshipFileIsReportedBelowTheClearedLengthScreen) {
  WriteTeamFile(dir / "LIONS.DAT", Team('N', "LIONS.MSG"), "Lions CC");
  WriteText(dir / "SYSTEM.PVL", "abc");
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "lions.dat"));
  tmux.SendText("s");
  ASSERT_TRUE(tmux.WaitForRow(1, "Setup BBS Configuration"));
  // Key 4 opens the length screen, which reads SYSTEM.PVL and ends the run there, so the test
  // waits for the exit and not for another screen.
  tmux.SendText("4");

  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 106);
  const std::vector<std::string> screen = tmux.Screen();
  // Whole rows are compared, so the report must stand alone on its row.
  EXPECT_NE(std::find(screen.begin(), screen.end(), "Runtime error 106 at read SYSTEM.PVL"),
            screen.end())
      << tmux.ScreenDump();
  // Here parts of rows are searched for instead, so even a remnant of the settings menu beside
  // other text fails the test.
  for (const char* menuRow : {"Setup BBS Configuration", "[1] Name of your BBS", "[4] Toggle",
                              "[R] Reset the game", "[Q] Quit"}) {
    for (const std::string& row : screen)
      EXPECT_EQ(row.find(menuRow), std::string::npos) << menuRow << "\n" << tmux.ScreenDump();
  }
}

// A kept team whose file holds fewer records than its squad size: both
// ways of the reset write fresh slots for the records it lacks, never the
// players of the team loaded before it, and leave the same bytes.
TEST_F(AdminE2eTest, BothWaysOfTheResetWriteTheSameBytesForAShortKeptTeam) {
  const auto lay = [](const fs::path& game) {
    fs::create_directory(game);
    std::vector<TeamRecord> other = Team('Y', "");
    for (int i = 13; i <= 16; ++i) other.push_back(MakePlayer("Player " + std::to_string(i)));
    for (TeamRecord& p : other) p.PlayerName = "Other " + p.PlayerName.String();
    WriteTeamFile(game / "ANOTHER.DAT", other, "Other CC", 16);
    std::vector<TeamRecord> shortTeam = Team('Y', "");
    shortTeam.resize(8);
    WriteTeamFile(game / "SHORT.DAT", shortTeam, "Short CC", 12);
    WriteText(game / "CONFIG.PVL", "Board\r\n1\r\n10\r\n37\r\n0\r\n");
  };
  const fs::path screen = dir / "screen", command = dir / "command";
  lay(screen);
  lay(command);

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), screen);
  ASSERT_TRUE(StartAtMenu(tmux, "another.dat"));
  tmux.SendText("s");
  ASSERT_TRUE(tmux.WaitForRow(1, "Setup BBS Configuration"));
  tmux.SendText("r");
  ASSERT_TRUE(tmux.WaitForText("Are you sure you want to do this Y/N"));
  tmux.SendText("y");
  ASSERT_TRUE(tmux.WaitForRow(1, "Reset is Complete!"));

  const std::string line = ShellQuote(STUMPMAINT_PATH) + " -C " + ShellQuote(command.string()) +
                           " reset --yes >/dev/null";
  ASSERT_EQ(std::system(line.c_str()), 0);

  const std::vector<TeamRecord> kept = ReadTeamFile(screen / "SHORT.DAT");
  ASSERT_EQ(kept.size(), 12u);
  EXPECT_EQ(kept[7].PlayerName.View(), "Player 8");
  // The records the file lacked: zero slots, cleared, no other team's.
  for (std::size_t i = 8; i < 12; ++i) {
    EXPECT_EQ(kept[i].PlayerName.View(), "") << i;
    EXPECT_EQ(kept[i].Style, 0) << i;
  }
  EXPECT_EQ(ReadBytes(screen / "SHORT.DAT"), ReadBytes(command / "SHORT.DAT"));
  EXPECT_EQ(ReadBytes(screen / "ANOTHER.DAT"), ReadBytes(command / "ANOTHER.DAT"));
}

// A reset decided and cut short before its first step leaves its journal
// alone; the screens' run finishes it before its first screen and says so
// on standard error once the terminal is back.
TEST_F(AdminE2eTest, TheScreensFinishAResetCutShortAndSaySoAfterTheTerminal) {
  WriteTeamFile(dir / "GONE.DAT", Team('N', ""), "Gone CC");
  WriteTeamFile(dir / "KEPT.DAT", Team('Y', ""), "Kept CC");
  WriteText(dir / "CONFIG.PVL", "Board\r\n1\r\n10\r\n37\r\n0\r\n");
  struct stat st {};
  // The journal names a file by device and inode as well as by name, so these are read after the
  // team file has been written.
  ASSERT_EQ(::lstat((dir / "GONE.DAT").c_str(), &st), 0);
  const ResetIntent intent{"", {{ResetStepKind::Delete, "GONE.DAT",
                                 static_cast<std::uint64_t>(st.st_dev),
                                 static_cast<std::uint64_t>(st.st_ino), {}}}};
  // Writing the journal by hand gives the state of a run that stopped after its decision: one
  // Delete step noted, and GONE.DAT still in place.
  WriteBytes(dir / std::string(kResetJournalName), EncodeResetIntent(intent));
  // The error file is kept out of the game directory, and the process id in its name keeps runs at
  // the same time apart.
  const fs::path err = fs::temp_directory_path() / ("e2e-reset-" + std::to_string(::getpid()));

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH) + " 2>" + ShellQuote(err.string()), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "kept.dat"));
  EXPECT_FALSE(fs::exists(dir / "GONE.DAT"));
  EXPECT_FALSE(fs::exists(dir / std::string(kResetJournalName)));
  EXPECT_EQ(ReadText(err), "") << "nothing said while the screens are up";
  tmux.SendText("q");
  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  // The count is 1 because the journal held a single step. The text is read after the exit, when
  // the terminal has been handed back.
  EXPECT_EQ(ReadText(err), "stumpmaint: finished an interrupted reset (1 steps were left)\n");
  fs::remove(err);
}

}  // namespace
