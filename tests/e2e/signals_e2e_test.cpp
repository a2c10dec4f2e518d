// A signal that ends the real binary, at the menu or inside a screen with
// changes held only in memory: the shell gets its terminal back as it was,
// the exit status names the signal, and no file of the game directory is
// written (the team and CONFIG.PVL keep their bytes, no temporary file).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

class SignalsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "stump-signals-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    dir = root / "game";
  }
  void TearDown() override { fs::remove_all(root); }

  // Every entry of the game directory with its bytes.
  std::map<std::string, std::string> GameFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
      files[entry.path().filename().string()] = ReadText(entry.path());
    return files;
  }

  fs::path root;  // the game directory and the shell's stty captures
  fs::path dir;
};

struct Ending {
  int signal;
  const char* where;
  std::function<void(TmuxSession&)> reach;  // from the main menu
  const char* tmuxKeys;                     // how it is sent; empty: kill()
};

const Ending kEndings[] = {
    {SIGINT, "main menu, by Ctrl-C", [](TmuxSession&) {}, "C-c"},
    {SIGTERM, "records reset, partnerships cleared but not saved",
     [](TmuxSession& tmux) {
       tmux.SendText("R");
       ASSERT_TRUE(tmux.WaitForText("[R] Reset Record Partnerships For Team"));
       tmux.SendText("R");
       ASSERT_TRUE(tmux.WaitForText("Partnerships Reset"));
     },
     ""},
    {SIGHUP, "settings, BBS name changed but not saved",
     [](TmuxSession& tmux) {
       tmux.SendText("S");
       ASSERT_TRUE(tmux.WaitForText("[1] Name of your BBS"));
       tmux.SendText("1");
       ASSERT_TRUE(tmux.WaitForText("Enter BBS Name :"));
       tmux.SendText("Changed Board");
       tmux.SendKeys({"Enter"});
       ASSERT_TRUE(tmux.WaitForText("[1] Name of your BBS  : Changed Board"));
     },
     ""},
};

TEST_F(SignalsE2eTest, RestoreTheTerminalAndWriteNothing) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(std::string(strsignal(e.signal)) + " at the " + e.where);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"before", "code", "after"}) fs::remove(root / file);
    std::vector<TeamRecord> players;
    for (int i = 1; i <= 12; ++i) {
      players.push_back(MakePlayer("Player " + std::to_string(i)));
      players.back().PartnerValueA = static_cast<std::int16_t>(40 + i);
    }
    WriteTeamFile(dir / "LIONS.DAT", players, "Lions CC");
    // Not in the quit's form, so any save of it would show.
    WriteText(dir / "CONFIG.PVL", "Signal BBS\r\n2\r\n7\r\n5\r\n0\r\n");
    const auto before = GameFiles();

    // The pane stays open after the run: tmux forgets its modes once the
    // pane's process is gone.
    TmuxSession tmux("stty -g > ../before; " + ShellQuote(STUMPMAINT_PATH) +
                         "; echo $? > ../code; stty -g > ../after; sleep 60",
                     dir);
    ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
    e.reach(tmux);
    if (*e.tmuxKeys) {
      tmux.SendKeys({e.tmuxKeys});
    } else {
      const int pid = tmux.WaitForProcess("stumpmaint");
      ASSERT_GT(pid, 0);
      ASSERT_EQ(kill(pid, e.signal), 0);
    }
    ASSERT_TRUE(
        tmux.WaitUntil([&] { return !ReadText(root / "after").empty(); }, "stty after the run"));

    EXPECT_EQ(ReadText(root / "code"), std::to_string(128 + e.signal) + "\n");
    EXPECT_FALSE(ReadText(root / "before").empty());
    EXPECT_EQ(ReadText(root / "after"), ReadText(root / "before"));
    EXPECT_EQ(tmux.PaneFormat("#{alternate_on},#{cursor_flag}"), "0,1");
    EXPECT_EQ(GameFiles(), before);
  }
}

}  // namespace
