/*
 * Holds the printed table lines to what the interactive display shows, and checks which of the two
 * reorders the shared Squad. Each test writes a team file and loads it into Squad; the line
 * builders work from that, while DisplayTeam runs on a scripted console with one Enter per table.
 */
#include "view/team_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/team/team_file.h"
#include "support/game_dir.h"
#include "view/team_display.h"

namespace {

using TeamTables = GameDirTest;

// The lines a script prints are the rows D shows, table for table.
TEST_F(TeamTables, LinesAreTheRowsTheDisplayShows) {
  std::vector<TeamRecord> players;
  for (int i = 1; i <= 12; ++i) {
    TeamRecord p = MakePlayer("Player " + std::to_string(i), static_cast<std::uint8_t>(1 + i % 4));
    // Averages repeat on purpose of the formula: batting has five values and bowling three, so
    // both paths must also agree on the order of ties.
    p.BattingAverage = 3.5 * (i % 5);
    p.BowlingAverage = 20.25 + i % 3;
    p.BowlingType = "Spin";
    players.push_back(p);
  }
  players[4].PlayerName = kEmptySlotName;
  players[0].Season = "1997";
  WriteTeamFile("TEAM.DAT", players, "Lines Club");
  TeamFileName = "TEAM.DAT";
  script.Line("").Line("");
  RunUntilScriptEnds([&] { DisplayTeam(state); });
  ASSERT_EQ(script.seen.size(), 2u);

  // The display has left Squad sorted, so it is loaded again to bring the record holding the
  // season back to slot 1, where the header is taken from.
  LoadTeam(state.team, files);
  const TeamRecord header = Squad[1];
  const std::vector<std::vector<std::string>> tables = {
      BattingTableLines(header, Squad, SquadCount), BowlingTableLines(header, Squad, SquadCount)};
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const std::vector<std::string>& lines = tables[t];
    ASSERT_GT(lines.size(), 5u);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(RowText(script.seen[t], static_cast<int>(i + 1)), lines[i])
          << "table " << t << " line " << i;
    EXPECT_EQ(RowText(script.seen[t], static_cast<int>(lines.size() + 1)), "");
  }
}

// The tables sort a copy: the squad they are given stays as it was, so one
// load serves both; the display still leaves Squad in the bowling order.
TEST_F(TeamTables, TablesLeaveTheirSquadAloneAndTheDisplayLeavesSquadSorted) {
  std::vector<TeamRecord> players;
  for (const char* name : {"Low", "High", "Mid"}) players.push_back(MakePlayer(name, 2));
  // Both tables rank these High, Mid, Low, which differs from the file's Low, High, Mid, so a sort
  // of the shared squad would show.
  players[0].BattingAverage = 5.0;
  players[1].BattingAverage = 50.0;
  players[2].BattingAverage = 20.0;
  players[0].BowlingAverage = 30.0;
  players[1].BowlingAverage = 10.0;
  players[2].BowlingAverage = 20.0;
  WriteTeamFile("TEAM.DAT", players, "Order Club");
  TeamFileName = "TEAM.DAT";
  LoadTeam(state.team, files);
  const auto names = [&] {
    std::vector<std::string> order;
    for (int i = 1; i <= 3; ++i) order.push_back(Squad[i].PlayerName.String());
    return order;
  };

  const std::vector<std::string> batting = BattingTableLines(Squad[1], Squad, SquadCount);
  BowlingTableLines(Squad[1], Squad, SquadCount);
  EXPECT_EQ(names(), (std::vector<std::string>{"Low", "High", "Mid"}));
  // Five heading lines plus three players, so players start at index 5.
  ASSERT_EQ(batting.size(), 8u);
  EXPECT_EQ(batting[5].substr(0, 4), "High");
  EXPECT_EQ(batting[7].substr(0, 3), "Low");

  script.Line("").Line("");
  RunUntilScriptEnds([&] { DisplayTeam(state); });
  EXPECT_EQ(names(), (std::vector<std::string>{"High", "Mid", "Low"}));
}

}  // namespace
