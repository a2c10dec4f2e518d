#include "view/team_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/team_file.h"
#include "support/game_dir.h"
#include "view/team_display.h"

namespace {

using TeamTables = GameDirTest;

// The lines a script prints are the rows D shows, table for table.
TEST_F(TeamTables, LinesAreTheRowsTheDisplayShows) {
  std::vector<TeamRecord> players;
  for (int i = 1; i <= 12; ++i) {
    TeamRecord p = MakePlayer("Player " + std::to_string(i), static_cast<std::uint8_t>(1 + i % 4));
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
  RunUntilScriptEnds(DisplayTeam);
  ASSERT_EQ(script.seen.size(), 2u);

  LoadTeam();
  const TeamRecord header = Squad[1];
  const std::vector<std::vector<std::string>> tables = {
      BattingTableLines(header, Squad, SquadCount),
      (LoadTeam(), BowlingTableLines(header, Squad, SquadCount))};
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const std::vector<std::string>& lines = tables[t];
    ASSERT_GT(lines.size(), 5u);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(RowText(script.seen[t], static_cast<int>(i + 1)), lines[i])
          << "table " << t << " line " << i;
    EXPECT_EQ(RowText(script.seen[t], static_cast<int>(lines.size() + 1)), "");
  }
}

}  // namespace
