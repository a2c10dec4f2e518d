/*
 * Plays scripted keys into FreshenTeamStatistics and checks what it draws and what it leaves in
 * the team file. The fixture loads twelve records and gives the first one a team history, which
 * the tests then read or change. With Seen, step 0 is the menu and step 1 the prompt a field key
 * opens; later steps show a repeated prompt or the menu drawn again. Each script ends with q, so
 * the screen has saved and returned before the file is read. Tests that loop over cases keep one
 * loaded team, so earlier entries stay in it.
 */
#include "records/freshen_statistics.h"

#include <string>

#include "records_fixture.h"
#include "support/player_builder.h"

namespace {

// Pads the left cell to 34 columns so the right one starts at column 35. The resize also cuts, so
// a left cell longer than 34 characters would lose its end.
std::string Row(std::string left, std::string_view right) {
  left.resize(34, ' ');
  return left + std::string(right);
}

class FreshenStatisticsTest : public RecordsTest {
 protected:
  // Gtest calls just the most derived SetUp, so the base one has to be called by hand, before
  // LoadFixture writes the team file.
  void SetUp() override {
    RecordsTest::SetUp();
    std::vector<TeamRecord> team = NumberedPlayers(12);
    // The fractions test the rounding on screen: 12.6 is drawn as 13, 12.4 as 12 and 19.3 as 19.
    // The half in 4.5 goes up to 5, where rounding to even would give 4.
    team[0] = WithTeamHistory(
        team[0], {.games = 12.6, .won = 7, .lost = -3, .tied = 1,
                  .low = {.against = "Rovers", .total = 12.4, .location = "Bramall Lane",
                          .wickets = 10, .overs = 19.3, .balls = 117},
                  .high = {.against = "Ramblers", .total = 312, .location = "The Parks",
                           .wickets = 4.5, .overs = 50, .balls = 300},
                  .battedFirst = 5, .wonBattingFirst = 2, .battedSecond = 8,
                  .wonBattingSecond = 30000});
    // An ASSERT that fails in LoadFixture returns from LoadFixture alone, but gtest skips the test
    // body after a fatal failure during SetUp.
    LoadFixture(team);
  }
};

TEST_F(FreshenStatisticsTest, DrawsTwoColumnsWithRealsAsWholeNumbers) {
  script.Key('q');
  Run([&] { FreshenTeamStatistics(state); });
  const ScreenModel& screen = Seen(0);
  const std::vector<std::string> rows = {
      "Freshen Team Statistics",
      "-----------------------",
      "",
      Row("[A] Games Played : 13", "[1] Times Batted First         : 5"),
      Row("[B] Games Won    : 7", "[2] Times Won Batting First    : 2"),
      Row("[C] Games Lost   : -3", "[3] Times Batted Second        : 8"),
      Row("[D] Games Tied   : 1", "[4] Times Won Batting Second   : 30000"),
      "",
      "[E] Lowest Team Score Against  : Rovers",
      "[F] Lowest Team Score Total    : 12",
      "[G] Lowest Team Score Location : Bramall Lane",
      "[H] Lowest Team Score Wickets  : 10",
      "[I] Lowest Team Score Overs    : 19",
      "[J] Lowest Team Score Balls    : 117",
      "",
      "[K] Highest Team Score Against : Ramblers",
      "[L] Highest Team Score Total   : 312",
      "[M] Highest Team Score Location: The Parks",
      "[N] Highest Team Score Wickets : 5",
      "[O] Highest Team Score Overs   : 50",
      "[P] Highest Team Score Balls   : 300",
      "",
      "[Q] Quit",
      "",
      ""};
  // Screen rows count from 1 and the list from 0. The two empty strings at its end check that
  // nothing is drawn on rows 24 and 25.
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RowText(screen, static_cast<int>(i + 1)), rows[i]) << ScreenDump(screen);
  // AttrAt takes the column first, then the row: 35, 4 is the first cell of the right column.
  EXPECT_EQ(AttrAt(screen, 1, 1), kGreen);
  EXPECT_EQ(AttrAt(screen, 23, 2), kYellow);
  EXPECT_EQ(AttrAt(screen, 35, 4), kWhite);
  EXPECT_EQ(AttrAt(screen, 1, 23), kWhite);
  // The right column's window is given back: the whole screen, cursor home.
  EXPECT_EQ(screen.winLeft, 1);
  EXPECT_EQ(screen.winTop, 1);
  EXPECT_EQ(screen.winRight, kScreenWidth);
  EXPECT_EQ(screen.winBottom, kScreenHeight);
  EXPECT_EQ(screen.cursorX, 1);
  EXPECT_EQ(screen.cursorY, 1);
}

// Two full-length locations wrap onto extra rows and push "[Q] Quit" to the
// last one; the screen must still not scroll away from the right column.
TEST_F(FreshenStatisticsTest, LongLocationsWrapWithoutScrolling) {
  // Set in the loaded team, not in the file. The label takes 33 of the 80 columns, so 70 letters
  // split into 47 on its row and 23 on the next.
  Squad[1].TeamLowLocation = std::string(70, 'L');
  Squad[1].TeamHighLocation = std::string(70, 'H');
  script.Key('q');
  Run([&] { FreshenTeamStatistics(state); });
  const ScreenModel& screen = Seen(0);
  EXPECT_EQ(RowText(screen, 1), "Freshen Team Statistics") << ScreenDump(screen);
  EXPECT_EQ(RowText(screen, 4), Row("[A] Games Played : 13", "[1] Times Batted First         : 5"));
  EXPECT_EQ(RowText(screen, 11), "[G] Lowest Team Score Location : " + std::string(47, 'L'));
  EXPECT_EQ(RowText(screen, 12), std::string(23, 'L'));
  // Quit is on row 23 when nothing wraps; one extra row for each location makes it 25.
  EXPECT_EQ(RowText(screen, 25), "[Q] Quit");
}

// Enters one value per key and compares record 1 byte by byte, so a value stored in a neighbouring
// field fails as surely as a wrong value.
TEST_F(FreshenStatisticsTest, EveryKeyPromptsOnRow24AndStoresItsField) {
  enum Type { kWhole, kReal, kText };
  const struct {
    int key;
    std::string prompt;
    // The table follows the order of the keys, not of the record: the highest-score numbers start
    // at 833, but the text for k lies behind them at 924.
    std::size_t offset;  // of the field in record 1
    Type type;
    std::size_t capacity;  // texts only
  } cases[] = {
      {'a', "Total Games : ", 699, kReal, 0},
      {'b', "Total Wins : ", 705, kWhole, 0},
      {'c', "Total Loss : ", 707, kWhole, 0},
      {'d', "Total Tie : ", 709, kWhole, 0},
      {'e', "LTS Against : ", 711, kText, 30},
      {'f', "LTS Total : ", 742, kReal, 0},
      {'g', "Location of LTS : ", 748, kText, 70},
      {'h', "LTS Wickets : ", 819, kReal, 0},
      {'i', "LTS Overs : ", 825, kReal, 0},
      {'j', "LTS Balls : ", 831, kWhole, 0},
      {'k', "HTS Against : ", 924, kText, 30},
      {'l', "HTS Total : ", 833, kReal, 0},
      {'m', "Location of HTS : ", 853, kText, 70},
      {'n', "HTS Wickets : ", 839, kReal, 0},
      {'o', "HTS Overs : ", 845, kReal, 0},
      {'p', "HTS Balls : ", 851, kWhole, 0},
      {'1', "Times Batted First : ", 1032, kWhole, 0},
      {'2', "Times Won Batting First : ", 955, kWhole, 0},
      {'3', "Times Batted Second : ", 592, kReal, 0},
      {'4', "Times Won Batting Second : ", 957, kWhole, 0},
  };
  // No character occurs twice, so a text cut at the wrong place or shifted by one cannot match by
  // chance.
  const std::string eighty =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()-=+_[]{}";
  ASSERT_EQ(eighty.size(), 80u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    // Read anew for each case, because the file already holds what the earlier cases saved.
    const auto before = ReadTeamFile(kTeamFile);
    std::size_t size = 2;
    Bytes expected;
    if (c.type == kWhole) {
      // The number ends at the blank: 56 must not reach the field.
      script.Key(c.key).Line("-1234 56").Key('q');
      // As 16 bits this is 0xFB2E, stored low byte first.
      expected = {0x2E, 0xFB};  // -1234
    } else if (c.type == kReal) {
      script.Key(c.key).Line("2.5e1").Key('q');
      size = 6;
      // A six-byte real with its exponent byte first: 25 is 1.5625 * 2^4, so the exponent is 129 +
      // 4 = 0x85. The fraction 0.5625 gives 0x48 in the last byte, whose top bit is the sign.
      expected = {0x85, 0, 0, 0, 0, 0x48};  // 25.0
    } else {
      script.Key(c.key).Line(eighty).Key('q');
      // A text is a length byte followed by its characters, so capacity 30 takes 31 bytes. The 80
      // characters typed must be cut to the capacity.
      size = c.capacity + 1;
      expected.push_back(static_cast<std::uint8_t>(c.capacity));
      expected.insert(expected.end(), eighty.begin(), eighty.begin() + c.capacity);
    }
    Run([&] { FreshenTeamStatistics(state); });
    const ScreenModel& asking = Seen(1);
    EXPECT_TRUE(PromptWaits(asking, 24, c.prompt));
    EXPECT_EQ(AttrAt(asking, 1, 24), kWhite);

    const auto after = ReadTeamFile(kTeamFile);
    ASSERT_EQ(after.size(), 12u);
    const std::uint8_t* saved = RecordBytes(after[0]);
    EXPECT_EQ(Bytes(saved + c.offset, saved + c.offset + size), expected);
    for (std::size_t at = 0; at < kTeamRecordSize; ++at) {
      if (at >= c.offset && at < c.offset + size) continue;
      ASSERT_EQ(saved[at], RecordBytes(before[0])[at]) << "offset " << at;
    }
    // Without this the next case would find the old screens at steps 0 and 1.
    script.seen.clear();
  }
}

TEST_F(FreshenStatisticsTest, InvalidNumberIsAskedAgainOnRow24) {
  const struct {
    int key;
    std::string prompt;
    std::string invalid;
    std::string valid;
    int row;
    std::string shown;
  } cases[] = {
      {'B', "Total Wins : ", "lots", "9", 5,
       Row("[B] Games Won    : 9", "[2] Times Won Batting First    : 2")},
      {'L', "HTS Total : ", "3.1.2", "-0.4", 17, "[L] Highest Team Score Total   : 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    // Steps are menu, first prompt, repeated prompt, menu: hence Seen(2) for the second asking and
    // Seen(3) for the result. The entry -0.4 must round to a plain 0, with no minus sign.
    script.Key(c.key).Line(c.invalid).Line(c.valid).Key('q');
    Run([&] { FreshenTeamStatistics(state); });
    const ScreenModel& again = Seen(2);
    EXPECT_TRUE(PromptWaits(again, 24, c.prompt));
    EXPECT_EQ(RowText(Seen(3), c.row), c.shown);
    script.seen.clear();
  }
}

// An empty line is an entry like others: it replaces "Rovers" and does not keep the old text.
TEST_F(FreshenStatisticsTest, EmptyTextEntryStoresAnEmptyText) {
  script.Key('e').Line("").Key('q');
  Run([&] { FreshenTeamStatistics(state); });
  EXPECT_EQ(RowText(Seen(2), 9), "[E] Lowest Team Score Against  :");
  EXPECT_EQ(ReadTeamFile(kTeamFile)[0].TeamLowAgainst.View(), "");
}

}  // namespace
