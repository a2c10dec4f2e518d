// The real binary sharing its game directory: with the game, which writes
// a team file while a screen has it open, and with a second stumpmaint,
// which must wait for the first and give up, and finds the directory free
// once the first is killed outright.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

class SharingE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "stump-sharing-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    dir = root / "game";
    fs::create_directory(dir);
    std::vector<TeamRecord> players;
    for (int i = 1; i <= 12; ++i) players.push_back(MakePlayer("Lion " + std::to_string(i)));
    WriteTeamFile(dir / "LIONS.DAT", players, "Lions");
    WriteText(dir / "CONFIG.PVL", "Share BBS\r\n3\r\n14\r\n20\r\n 0.0000000000E+00\r\n");
  }
  void TearDown() override { fs::remove_all(root); }

  std::vector<TeamRecord> Team() const { return ReadTeamFile(dir / "LIONS.DAT"); }

  fs::path root;
  fs::path dir;
};

TEST_F(SharingE2eTest, AMatchRecordedWhileTheUpdateScreenIsOpenIsKept) {
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
  tmux.SendText("u");
  ASSERT_TRUE(tmux.WaitForText("Enter Player Number/Record To Change"));

  // The game, another process, records a match in place.
  std::vector<TeamRecord> team = Team();
  team[4].GamesPlayed = 41;
  team[0].TeamGamesPlayed = 9.0;
  WriteTeamFile(dir / "LIONS.DAT", team, "Lions");

  tmux.SendText("a");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("New Club name:"));
  tmux.SendText("Sysop XI");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("LIONS.DAT was changed by another program while you worked on it."));
  EXPECT_EQ(tmux.Row(4), "Its changes were kept.");
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForText("Enter Player Number/Record To Change"));

  const std::vector<TeamRecord> saved = Team();
  ASSERT_EQ(saved.size(), 16u);
  EXPECT_EQ(saved[0].ClubName.View(), "Sysop XI");
  EXPECT_EQ(saved[0].TeamGamesPlayed.Value(), 9.0);
  EXPECT_EQ(saved[4].GamesPlayed, 41);
  tmux.SendText("q");
  tmux.SendKeys({"Enter"});
}

// The game adds a player while B is open: the save keeps the new record
// and writes as many records as the merged team's squad size.
TEST_F(SharingE2eTest, APlayerTheGameAddsWhileBIsOpenIsKept) {
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
  tmux.SendText("b");
  ASSERT_TRUE(tmux.WaitForText("[2] Games Left Today"));

  std::vector<TeamRecord> team = Team();
  team.push_back(MakePlayer("Lion 13"));
  WriteTeamFile(dir / "LIONS.DAT", team, "Lions", 13);

  tmux.SendText("2");
  ASSERT_TRUE(tmux.WaitForText("How many games"));
  tmux.SendText("4");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("[2] Games Left Today : 4"));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForText("LIONS.DAT was changed by another program while you worked on it."));
  EXPECT_EQ(tmux.Row(4), "Its changes were kept.");

  const std::vector<TeamRecord> saved = Team();
  ASSERT_EQ(saved.size(), 13u);
  EXPECT_EQ(saved[0].SquadSize, 13);
  EXPECT_EQ(saved[0].GamesLeftToday, 4);
  EXPECT_EQ(saved[12].PlayerName.View(), "Lion 13");
  tmux.SendText(" ");
  ASSERT_TRUE(QuitToDos(tmux));
}

TEST_F(SharingE2eTest, ASecondRunWaitsGivesUpAndFindsTheDirectoryFreeOnceTheFirstIsKilled) {
  TmuxSession first(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(first, "LIONS.DAT"));
  const std::string config = ReadText(dir / "CONFIG.PVL");

  const std::string err = (root / "second.err").string();
  TmuxSession second(ShellQuote(STUMPMAINT_PATH) + " 2> " + ShellQuote(err), dir);
  const auto status = second.WaitForExit(15s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 75);
  EXPECT_EQ(ReadText(err), "Another stumpmaint is working in " + dir.string() + "\n");
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), config);

  const int pid = first.WaitForProcess("stumpmaint");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(first.WaitForExit());

  // Were the lock still held, this run would give up instead.
  TmuxSession third(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(third, "LIONS.DAT"));
}

}  // namespace
