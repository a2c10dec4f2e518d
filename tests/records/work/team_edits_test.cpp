/*
 * Checks the edits on team records directly, with no screen or prompt in between. Each test builds
 * records in memory, calls one edit and compares the fields, including what must stay untouched:
 * slots past the tenth, and a whole record after a refused entry.
 */
#include "records/team_edits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/game_dir.h"

namespace {

TEST(TeamEdits, ManagerIsUpperCaseCutTo60AndVacantWhenEmpty) {
  const std::string long61 = std::string(59, 'a') + "bc";
  const struct {
    std::string typed;
    std::string stored;
  } cases[] = {{"joe bloggs", "JOE BLOGGS"},
               {"", "[Vacant]"},
               {"\x84ric o'neil 2", "\x84RIC O'NEIL 2"},  // only a-z change
               {long61, std::string(59, 'A') + "B"},
               {" ", " "}};
  for (const auto& c : cases) {
    TeamRecord team = MakePlayer("Any");
    SetManager(team, c.typed);
    EXPECT_EQ(team.Manager.String(), c.stored) << c.typed;
  }
}

TEST(TeamEdits, PartnershipsOfTheFirstTenRecordsOnly) {
  SquadArray squad;
  // Slots count from 1. All of them are filled first, so both a slot that was missed and one
  // cleared too many would show.
  for (int i = 1; i <= kMaxSquad; ++i) {
    squad[i].PartnerValueA = 50;
    squad[i].PartnerTextA = "Smith";
    squad[i].PartnerMark = '*';
  }
  ResetPartnerships(squad);
  for (int i = 1; i <= kMaxSquad; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(squad[i].PartnerValueA, i <= 10 ? 0 : 50);
    EXPECT_EQ(squad[i].PartnerTextA, i <= 10 ? "" : "Smith");
    EXPECT_EQ(squad[i].PartnerMark, i <= 10 ? ' ' : '*');
  }
}

TEST(TeamEdits, StatisticByKeyTakesAnEntryAsItsPromptWould) {
  TeamRecord team = MakePlayer("Any");
  // The number is taken from the front of the entry: leading blanks are skipped and the text after
  // 25 is ignored.
  EXPECT_TRUE(SetTeamStatistic(team, 'A', "  25 games"));
  EXPECT_DOUBLE_EQ(team.TeamGamesPlayed, 25.0);
  // A dollar sign marks hexadecimal, so $10 is 16.
  EXPECT_TRUE(SetTeamStatistic(team, 'B', "$10"));
  EXPECT_EQ(team.GamesWon, 16);
  // Whole numbers wrap at 16 bits instead of being refused: 65537 - 65536 = 1.
  EXPECT_TRUE(SetTeamStatistic(team, '4', "65537"));
  EXPECT_EQ(team.TimesWonBattingSecond, 1);
  EXPECT_TRUE(SetTeamStatistic(team, 'E', std::string(40, 'k')));
  EXPECT_EQ(team.TeamLowAgainst.String(), std::string(30, 'k'));

  // A refused entry must change nothing: no number, an empty entry and a key without a statistic
  // each return false. Comparing the raw bytes covers all fields at once, not just the one the key
  // names.
  const TeamRecord before = team;
  EXPECT_FALSE(SetTeamStatistic(team, 'C', "abc"));
  EXPECT_FALSE(SetTeamStatistic(team, 'F', ""));
  EXPECT_FALSE(SetTeamStatistic(team, 'Z', "1"));
  EXPECT_EQ(std::memcmp(RecordBytes(team), RecordBytes(before), kTeamRecordSize), 0);
}

}  // namespace
