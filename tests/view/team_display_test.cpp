/*
 * Checks the team display through the screens it leaves on a scripted console. Records are built
 * in memory, written to TEAM.DAT and loaded; DisplayTeam then runs with two Enter answers queued,
 * and the screen caught at each wait is compared with literal rows, colours and positions. The
 * sort is also driven directly on the global Squad, which counts from 1 and is refilled whenever a
 * team is loaded.
 */
#include "view/team_display.h"
#include "view/team_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "core/files/runtime_error.h"
#include "core/team/team_file.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {

// No separator is added, so each expected column must carry its own padding and a wrong field
// width shows as a shifted row.
std::string Join(const std::vector<std::string>& columns) {
  std::string row;
  for (const std::string& c : columns) row += c;
  return row;
}

struct Batting {
  std::int16_t games;
  double high;
  char notOut;
  double atBats, notOuts, strikeRate, runs, average;
};
struct Bowling {
  const char* type;
  double bestWickets, bestRuns, overs, wickets, conceded, economy, average;
};

// Call sites fill the two structs by position, so reordering their fields moves figures between
// columns. Averages are taken as given, not worked out from the totals.
TeamRecord Player(const char* name, std::uint8_t style, Batting bat, Bowling bowl) {
  TeamRecord r = MakePlayer(name, style);
  r.GamesPlayed = bat.games;
  r.HighScore = bat.high;
  r.HighScoreNotOut = bat.notOut;
  r.AtBats = bat.atBats;
  r.NotOuts = bat.notOuts;
  r.StrikeRate = bat.strikeRate;
  r.TotalRuns = bat.runs;
  r.BattingAverage = bat.average;
  r.BowlingType = bowl.type;
  r.BestBowlWickets = bowl.bestWickets;
  r.BestBowlRuns = bowl.bestRuns;
  r.OversBowled = bowl.overs;
  r.WicketsTaken = bowl.wickets;
  r.RunsConceded = bowl.conceded;
  r.EconomyRate = bowl.economy;
  r.BowlingAverage = bowl.average;
  return r;
}

class TeamDisplayTest : public GameDirTest {
 protected:
  // Needs at least one record, because the season goes into the first; squadSize may exceed the
  // number of records.
  void Team(std::vector<TeamRecord> records, int squadSize = 0) {
    records[0].Season = "1996/97";
    WriteTeamFile("TEAM.DAT", std::move(records), "Test Club", squadSize);
    TeamFileName = "TEAM.DAT";
    LoadTeam(state.team, files);
  }
  // Both Enter waits answered; returns the two screens as they stood.
  std::pair<ScreenModel, ScreenModel> Show() {
    script.Line("ignored").Line("");
    EXPECT_EQ(RunUntilScriptEnds([&] { DisplayTeam(state); }), ScriptRun::Finished);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.seen.size(), 2u);
    return {script.seen.at(0), script.seen.at(1)};
  }
};

TEST_F(TeamDisplayTest, BothTablesRowByRowColumnByColumn) {
  // Averages of 99 and 0.5 would put this slot first in batting and second in bowling, so its
  // absence from both tables shows it is skipped whatever its figures.
  TeamRecord empty = Player("[Empty Slot]", 4, {1, 1, ' ', 1, 0, 1, 99, 99}, {"Fast", 1, 1, 1, 1, 1, 1, 0.5});
  Team({
      Player("Ann Notout", 1, {12, 87, '*', 14, 3, 66.67, 512, 46.55}, {"", 1, 5, 2, 1, 5, 2.5, 5}),
      Player("Dan Wide", 2, {12345, 0, ' ', 2, 0, 0, 3, 1.5}, {"Left-Arm S", 10, 15, 40, 6, 180, 4.5, 30}),
      Player("Bob Out", 4, {9, 87, ' ', 9, 0, 50.5, 300, 33.333}, {"Spin", 2, 9, 12, 4, 165, 13.75, 41.25}),
      empty,
      Player("Gus Wide", 2, {1, 1, ' ', 4, 0, 25, 1, 0.25}, {"Fast", 1, 40, 99999, 1, 12345678, 0.000123, 99.99}),
      Player("Cyrus Maximilian Longname", 3, {20, 104, '*', 30, 2, 120.25, 340, 12.125},
             {"", 1, 10, 3, 1, 10, 3.33, 10}),
      Player("Eve Zero", 4, {3, 10, ' ', 2, 0, 0, 10, 5}, {"Medium", 0, 0, 3.4, 0, 0, 0, 0}),
      Player("Fay Three", 2, {5, 2, ' ', 4, 1, 12.5, 9, 3}, {"Fast", 3, 102, 10.5, 20, 450, 42.857, 22.5}),
  });
  // Kept for the last check: the display sorts in memory and must not change the file.
  const Bytes before = ReadBytes("TEAM.DAT");
  const auto [batting, bowling] = Show();

  // Highest average first. Halves round away from zero, so 12.125 reads 12.13, and a number too
  // wide for its column pushes the rest of the row right: Dan's 12345 games take five places
  // instead of four.
  EXPECT_TRUE(RowsRead(batting, 1, {
      "", "1996/97 Test Club", "",
      "Player Name              Style        P   HS   Bats   NO    SR    Runs    Avr",
      std::string(79, '-'),
      Join({"Ann Notout               ", "Batsman    ", "  12", "  87", "*", "   14", "     3", "   66.67", "    512", "  46.55"}),
      Join({"Bob Out                  ", "All Rounder", "   9", "  87", " ", "    9", "     0", "   50.50", "    300", "  33.33"}),
      Join({"Cyrus Maximilian Longname", "W-Keeper   ", "  20", " 104", "*", "   30", "     2", "  120.25", "    340", "  12.13"}),
      Join({"Eve Zero                 ", "All Rounder", "   3", "  10", " ", "    2", "     0", "    0.00", "     10", "   5.00"}),
      Join({"Fay Three                ", "Bowler     ", "   5", "   2", " ", "    4", "     1", "   12.50", "      9", "   3.00"}),
      Join({"Dan Wide                 ", "Bowler     ", "12345", "   0", " ", "    2", "     0", "    0.00", "      3", "   1.50"}),
      Join({"Gus Wide                 ", "Bowler     ", "   1", "   1", " ", "    4", "     0", "   25.00", "      1", "   0.25"}),
      "", "Press ENTER For Bowlers", "", ""}));
  // Lowest average first, so Eve's 0 leads. Ann and Cyrus, styles 1 and 3 with no bowling type,
  // are left out although their 5 and 10 would come before Fay's 22.5. Overs are shown whole: 10.5
  // as 11, 3.4 as 3.
  EXPECT_TRUE(RowsRead(bowling, 1, {
      "", "1996/97 Test Club Bowlers", "",
      "Bowler Name              Type        BB     O     W     R     E/R     Ave",
      std::string(76, '-'),
      Join({"Eve Zero                 ", "Medium     ", " 0/ 0", "    3", "    0", "      0", "    0.00", "    0.00"}),
      Join({"Fay Three                ", "Fast       ", " 3/102", "   11", "   20", "    450", "   42.86", "   22.50"}),
      Join({"Dan Wide                 ", "Left-Arm S ", "10/15", "   40", "    6", "    180", "    4.50", "   30.00"}),
      Join({"Bob Out                  ", "Spin       ", " 2/ 9", "   12", "    4", "    165", "   13.75", "   41.25"}),
      Join({"Gus Wide                 ", "Fast       ", " 1/40", "99999", "    1", "12345678", "    0.00", "   99.99"}),
      "", "Press ENTER To Continue", "", ""}));

  for (const ScreenModel* screen : {&batting, &bowling}) {
    EXPECT_TRUE(RowColours(*screen, 2, {kWhite, kAnyColour, kGreen, kYellow, kWhite}));
    EXPECT_EQ(AttrAt(*screen, 60, 6), kWhite);
  }
  // The prompt's row follows the table length: five heading rows, seven players and a blank put it
  // on 14; five bowlers put it on 12.
  EXPECT_EQ(AttrAt(batting, 1, 14), kLightRed);
  EXPECT_EQ(AttrAt(bowling, 1, 12), kLightRed);
  EXPECT_EQ(ReadBytes("TEAM.DAT"), before);
}

TEST_F(TeamDisplayTest, SixteenPlayersFillTheScreenWithoutScrolling) {
  std::vector<TeamRecord> team;
  for (int i = 1; i <= 16; ++i)
    team.push_back(Player(("Player " + std::to_string(i)).c_str(), 1,
                          {0, 0, ' ', 0, 0, 0, 0, 17.0 - i}, {"", 0, 0, 0, 0, 0, 0, 0}));
  Team(team);
  const ScreenModel batting = Show().first;
  // The title still being on row 2 means nothing scrolled; sixteen players take rows 6 to 21.
  EXPECT_EQ(RowText(batting, 2), "1996/97 Test Club");
  EXPECT_EQ(RowText(batting, 6).substr(0, 9), "Player 1 ");
  EXPECT_EQ(RowText(batting, 21).substr(0, 10), "Player 16 ");
  EXPECT_EQ(RowText(batting, 22), "");
  EXPECT_EQ(RowText(batting, 23), "Press ENTER For Bowlers");
  EXPECT_EQ(batting.cursorY, 24);
}

// An element the file lacks is all zero after the load, as at start: a row
// with no name and no figures, not whatever the element held before.
TEST_F(TeamDisplayTest, ElementsPastAShortFileAreZeroSlotsNotLeftovers) {
  Team({Player("Ann", 1, {0, 0, ' ', 0, 0, 0, 0, 10}, {"", 0, 0, 0, 0, 0, 0, 0}),
        Player("Bob", 1, {0, 0, ' ', 0, 0, 0, 0, 5}, {"", 0, 0, 0, 0, 0, 0, 0})},
       3);
  // Planted after Team has loaded the file, so the load inside DisplayTeam has to clear it. Had it
  // survived, its average of 7 would take row 7, between Ann's 10 and Bob's 5.
  Squad[3] = Player("Leftover", 2, {0, 0, ' ', 0, 0, 0, 0, 7}, {"Spin", 0, 0, 0, 0, 0, 0, 0});
  const ScreenModel batting = Show().first;
  EXPECT_EQ(RowText(batting, 6).substr(0, 4), "Ann ");
  EXPECT_EQ(RowText(batting, 7).substr(0, 4), "Bob ");
  // A slot with a blank name still gets a row, unlike one named as empty, and its zero average
  // puts it last.
  EXPECT_EQ(RowText(batting, 8).substr(0, 25), std::string(25, ' '));
  EXPECT_EQ(RowText(batting, 8).find("7"), std::string::npos);
  EXPECT_EQ(RowText(batting, 9), "");
}

TEST_F(TeamDisplayTest, MissingTeamFileIsARunTimeError) {
  TeamFileName = "GONE.DAT";
  EXPECT_EQ(CaughtError([&] { DisplayTeam(state); }).code, kErrorFileNotFound);
}

// Orders worked out by hand from the quicksort's steps.
TEST_F(TeamDisplayTest, SortOrdersEqualAveragesAsTheQuicksortLeavesThem) {
  struct Entry {
    const char* name;
    double average;
  };
  // Zeros end up last under BattingBefore and first under BowlingBefore. Ties follow no simple
  // rule: two equal players alone swap, yet a and b on 5 keep their order among x and y.
  const struct {
    const char* what;
    ListedBefore before;
    std::vector<Entry> squad;
    std::vector<std::string> expected;
  } cases[] = {
      {"two equal swap", BattingBefore, {{"a", 10}, {"b", 10}}, {"b", "a"}},
      {"three equal reverse", BattingBefore, {{"a", 4}, {"b", 4}, {"c", 4}}, {"c", "b", "a"}},
      {"equal pair keeps its order", BattingBefore, {{"a", 5}, {"x", 20}, {"b", 5}, {"y", 30}},
       {"y", "x", "a", "b"}},
      {"empty slots sink", BattingBefore,
       {{"e1", 0}, {"a", 7}, {"e2", 0}, {"b", 7}, {"c", 3}}, {"b", "a", "c", "e1", "e2"}},
      {"zero averages first", BowlingBefore,
       {{"a", 25}, {"r", 0}, {"b", 25}, {"c", 12}, {"e", 0}}, {"r", "e", "c", "a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int i = 1;
    for (const Entry& e : c.squad) {
      Squad[i] = MakePlayer(e.name);
      // Both averages get the same value, so either comparison can sort the entry.
      Squad[i].BattingAverage = e.average;
      Squad[i].BowlingAverage = e.average;
      ++i;
    }
    SortSquad(Squad, 1, static_cast<int>(c.squad.size()), c.before);
    std::vector<std::string> order;
    for (int k = 1; k <= static_cast<int>(c.squad.size()); ++k) order.push_back(Squad[k].PlayerName.String());
    EXPECT_EQ(order, c.expected);
  }
}

}  // namespace
