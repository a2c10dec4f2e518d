// `show` prints what key D draws: the same team through both gives the same
// rows, table by table.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace {

using ShowE2eTest = GameDirTest;

// What the command prints on standard output, run in dir.
std::string Output(const std::string& command, const std::filesystem::path& dir) {
  const std::string line = "cd " + ShellQuote(dir.string()) + " && " + command;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), ::pclose);
  std::string out;
  std::array<char, 4096> buffer{};
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

// The screen's rows above the row holding `prompt`, less the empty ones
// that end the table, each ended by a newline.
std::string TableAbove(TmuxSession& tmux, const std::string& prompt) {
  std::vector<std::string> rows = tmux.Screen();
  std::size_t end = 0;
  while (end < rows.size() && rows[end] != prompt) ++end;
  while (end > 0 && rows[end - 1].empty()) --end;
  std::string table;
  for (std::size_t i = 0; i < end; ++i) table += rows[i] + "\n";
  return table;
}

TEST_F(ShowE2eTest, ShowPrintsTheRowsOfTheDisplay) {
  // Unsorted on disk, a bowler among the batsmen, a slot with no player and
  // a name outside ASCII: the order and the text conversion both show.
  std::vector<TeamRecord> team;
  for (const auto& [name, style, average] :
       {std::tuple{"Walter Hammond", 1, 44.5}, std::tuple{"Hedley Verity", 2, 12.0},
        std::tuple{"[Empty Slot]", 1, 0.0}, std::tuple{"Frank Wo\x94lley", 4, 37.25}}) {
    TeamRecord r = MakePlayer(name, static_cast<std::uint8_t>(style));
    r.GamesPlayed = 9;
    r.AtBats = 12.0;
    r.TotalRuns = average * 12;
    r.BattingAverage = average;
    if (style != 1) {
      r.BowlingType = "Spin";
      r.OversBowled = 88.0;
      r.WicketsTaken = 17.0;
      r.RunsConceded = 204.0;
      r.BowlingAverage = 12.0;
      r.EconomyRate = 2.32;
    }
    team.push_back(r);
  }
  team[0].Season = "1928/29";
  WriteTeamFile(dir / "ENGLAND.DAT", team, "England XI");

  const std::string shown = Output(ShellQuote(STUMPMAINT_PATH) + " show ENGLAND.DAT", dir);

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "ENGLAND.DAT"));
  tmux.SendText("d");
  ASSERT_TRUE(tmux.WaitForText("Press ENTER For Bowlers"));
  const std::string batting = TableAbove(tmux, "Press ENTER For Bowlers");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Press ENTER To Continue"));
  const std::string bowling = TableAbove(tmux, "Press ENTER To Continue");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("[Q] Quit To Dos"));
  ASSERT_TRUE(QuitToDos(tmux));

  ASSERT_NE(batting.find("Frank Wo\xc3\xb6lley"), std::string::npos) << batting;
  EXPECT_EQ(shown, batting + "\n" + bowling);
}

}  // namespace
