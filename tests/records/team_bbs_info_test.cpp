/*
 * Plays typed input through EditTeamBbsInfo and checks each edit in three places: the prompt, the
 * redrawn screen and the team file read back afterwards. SetUp gives the first record known
 * values, then each test queues keys on the script and runs the editor until Q. Recorded screens
 * are read by number, 0 being the menu, 1 the first prompt and the last one the menu after the
 * edit. The table-driven tests run several cases in one fixture, so they clear script.seen after
 * each case to start that numbering at 0 again.
 */
#include "records/team_bbs_info.h"

#include <string>

#include "records_fixture.h"

namespace {

class TeamBbsInfoTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    std::vector<TeamRecord> team = NumberedPlayers(12);
    team[0].Manager = "JOE BLOGGS";
    team[0].GamesLeftToday = 3;
    team[0].LastPlayed = 120;
    team[0].NeverDelete = 'N';
    LoadFixture(team);
  }

  // Reads the file back rather than the team in memory, so a change that was shown but not saved
  // is caught. EXPECT_EQ does not stop the test, hence the blank record for an empty file instead
  // of an index out of range.
  TeamRecord SavedTeam() {
    const auto records = ReadTeamFile(kTeamFile);
    EXPECT_EQ(records.size(), 12u);
    return records.empty() ? TeamRecord{} : records[0];
  }
};

TEST_F(TeamBbsInfoTest, DrawsTheFourValuesInTheirColours) {
  script.Key('q');
  Run([&] { EditTeamBbsInfo(state); });
  const ScreenModel& screen = Seen(0);
  const std::vector<std::string> rows = {
      "BBS Related Information", "-----------------------", "",
      "[1] Managed by : JOE BLOGGS", "[2] Games Left Today : 3", "[3] Last Played : 120",
      "[4] Never Delete Team : N", "", "[Q] Quit", "", ""};
  // rows counts from 0 and the screen from 1, so rows[i] stands on row i + 1.
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RowText(screen, static_cast<int>(i + 1)), rows[i]) << ScreenDump(screen);
  EXPECT_EQ(AttrAt(screen, 1, 1), kGreen);
  EXPECT_EQ(AttrAt(screen, 23, 2), kYellow);
  EXPECT_EQ(AttrAt(screen, 1, 4), kWhite);
  // "[4] Never Delete Team : " takes 24 columns, so column 25 is the value itself.
  EXPECT_EQ(AttrAt(screen, 25, 7), kWhite);
}

TEST_F(TeamBbsInfoTest, ManagerEntryIsUpperCasedCutTo60OrVacant) {
  // The 60th character is b and the 61st is c, so the expected 59 A's and a B pin the cut to
  // exactly 60.
  const std::string sixtyOne = std::string(59, 'a') + "bc";
  const struct {
    std::string typed;
    std::string stored;
  } cases[] = {
      {"", "[Vacant]"},
      {"fred bloggs", "FRED BLOGGS"},
      {"o'neil 2nd, esq.", "O'NEIL 2ND, ESQ."},
      {sixtyOne, std::string(59, 'A') + "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    script.Key('1').Line(c.typed).Key('q');
    Run([&] { EditTeamBbsInfo(state); });
    EXPECT_TRUE(PromptWaits(Seen(1), 11, "Enter new manager OR Blank for empty"));
    EXPECT_EQ(AttrAt(Seen(2), 4, 4), kWhite);
    EXPECT_EQ(RowText(Seen(2), 4), "[1] Managed by : " + c.stored);
    EXPECT_EQ(SavedTeam().Manager.View(), c.stored);
    script.seen.clear();
  }
}

TEST_F(TeamBbsInfoTest, NeverDeleteIsYOnlyForAnAnswerStartingWithY) {
  const struct {
    std::string typed;
    char before;
    char stored;
  } cases[] = {
      {"yes please", 'N', 'Y'}, {"Y", 'N', 'Y'}, {"n", 'Y', 'N'},
      {"", 'Y', 'N'},           {" y", 'Y', 'N'}, {"x", 'Y', 'N'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    // Starts from the opposite of the expected answer in each case, so a stored value that was
    // merely left alone would fail.
    Squad[1].NeverDelete = c.before;
    script.Key('4').Line(c.typed).Key('q');
    Run([&] { EditTeamBbsInfo(state); });
    EXPECT_TRUE(PromptWaits(Seen(1), 11, "Type Y to never delete team, or N for normal "));
    EXPECT_EQ(RowText(Seen(2), 7), std::string("[4] Never Delete Team : ") + c.stored);
    EXPECT_EQ(SavedTeam().NeverDelete, c.stored);
    script.seen.clear();
  }
}

TEST_F(TeamBbsInfoTest, NumbersAreAskedAgainUntilWholeAndStoredUnchecked) {
  const struct {
    int key;
    std::string prompt;  // trailing blanks included: the cursor shows them
    std::string invalid;
    std::string typed;
    std::string shown;
    int row;
  } cases[] = {
      {'2', "How many games ", "abc", "-5", "[2] Games Left Today : -5", 5},
      {'3', "Last played on  ", "7x", "70000", "[3] Last Played : 4464", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    script.Key(c.key).Line(c.invalid).Line(c.typed).Key('q');
    Run([&] { EditTeamBbsInfo(state); });
    // Screens 1 and 2 are the same prompt: the refused entry brings it back, and the menu follows
    // as screen 3.
    for (std::size_t step : {1u, 2u}) {
      EXPECT_TRUE(PromptWaits(Seen(step), 11, c.prompt));
    }
    EXPECT_EQ(RowText(Seen(3), c.row), c.shown);
    script.seen.clear();
  }
  // Read after both cases, so it also shows that saving the second number kept the first. 70000
  // does not fit 16 bits and is stored as 70000 - 65536 = 4464.
  const TeamRecord saved = SavedTeam();
  EXPECT_EQ(saved.GamesLeftToday, -5);
  EXPECT_EQ(saved.LastPlayed, 4464);
}

}  // namespace
