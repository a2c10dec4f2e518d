/*
 * Drives EditPlayer with scripted keys and typed lines, then checks both the screens it drew and
 * the record it left behind. Each test puts a TeamRecord into a Squad slot, queues its input
 * ending in Q, calls Edit and reads the results from script.seen and the same slot. The first
 * recorded screen is the page waiting for a key; each prompt adds one screen per answer, and the
 * redrawn page follows. That order is what the indexes into script.seen rely on, so tests that
 * read screens inside a loop clear the list before each case.
 */
#include "edit/player_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/text/number_format.h"
#include "core/team/team_file.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {

// A page row: the left text, then the right column from column 40.
std::string Row(std::string left, std::string_view right = {}) {
  // Columns count from 1, so 39 characters on the left put the right text at column 40. A shorter
  // left text is padded with blanks and a longer one is cut.
  left.resize(39, ' ');
  return left + std::string(right);
}

// Comparing text with two decimals keeps the checks independent of how exactly a real is stored:
// 62.5 becomes "62.50".
std::string Fixed(double value) { return FormatReal(value, 0, 2); }

// A bowler whose derived figures already agree with the entered ones.
TeamRecord Bowler(std::uint8_t style) {
  TeamRecord p = MakePlayer("Fred Trueman", style, "Tail");
  p.BowlingType = "Medium";
  p.OversBowled = 112.4;
  p.WicketsTaken = 31.0;
  p.RunsConceded = 402.0;
  // Both figures are worked out from the entered fields set above, so these lines must come after
  // them. A pass that recomputes them then changes nothing, which the byte-for-byte comparison of
  // untouched slots needs.
  p.EconomyRate = p.RunsConceded / p.OversBowled;
  p.BowlingAverage = p.RunsConceded / p.WicketsTaken;
  p.BestBowlWickets = 5.0;
  p.BestBowlRuns = 32.0;
  p.BestBowlLocation = "The Oval";
  p.BestBowlAgainst = "Pakistan";
  p.FiveWicketBags = 2;
  // Set for each style, so that a page without the stumpings line shows the style hid it and not
  // that the count was zero.
  p.Stumpings = 9;
  return p;
}

class PlayerEditorTest : public GameDirTest {
 protected:
  // Runs the editor on the slot until it returns or the script runs out.
  ScriptRun Edit(int slot) {
    // The record is edited in place, so tests read the outcome from Squad afterwards. The slot
    // number is passed as well because the page prints it: Squad[3] appears as "Player 3 Name".
    return RunUntilScriptEnds([&] { EditPlayer(Squad[slot], slot); });
  }
};

TEST_F(PlayerEditorTest, BatsmanPageShowsEveryFigureInItsColumn) {
  TeamRecord p = MakePlayer("Jack Hobbs", 1, "Top");
  p.GamesPlayed = 12;
  p.AtBats = 20.0;
  p.NotOuts = 2.0;
  p.TotalRuns = 650.0;
  // 20 at bats less 2 not outs leaves 18 dismissals to divide by, the same sum the editor uses for
  // this figure.
  p.BattingAverage = 650.0 / 18;
  // Three decimals on purpose: the page rounds to two and shows 71.46.
  p.StrikeRate = 71.456;
  p.HighScore = 87.0;
  p.HighScoreNotOut = '*';
  p.HighScoreLocation = "Lord's";
  p.HighScoreAgainst = "Australia";
  p.Fifties = 4;
  p.Catches = 7;
  // A batsman's page has no stumpings line, so this 5 must not turn up anywhere in the expected
  // rows.
  p.Stumpings = 5;
  Squad[3] = p;
  script.Key('Q');
  ASSERT_EQ(Edit(3), ScriptRun::Finished);

  const ScreenModel& page = script.seen.at(0);
  // The first entry is screen row 1, which puts the name on row 6 and the high score on row 13.
  // The high score is right-aligned in three places, so 87 gets an extra blank before it.
  const std::vector<std::string> expected = {
      "",
      "Editing Individual Statistics",
      "-----------------------------",
      Row("", "[X] Batting Role : Top"),
      "Batting",
      Row("[A] Player 3 Name : Jack Hobbs", "[1] Location of highest score :"),
      Row("[B] Total Games Played : 12", "  Lord's"),
      Row("[C] Player Style : Batsman", "[2] Highest score against     :"),
      Row("[D] Total At Bats : 20", "  Australia"),
      Row("[E] Total Not Outs : 2", "[3] 50's     : 4"),
      Row("[F] Total Runs : 650", "[4] 100's    : 0"),
      Row("[G] Strike Rate : 71.46", "[W] Catches  : 7"),
      "[H] Highest Score :  87*",
      "",
      "",
      "[Q] Quit",
  };
  EXPECT_TRUE(ScreenReads(page, expected));
  // One colour per row, starting at row 2. Row 4 is left open because its left half is blank and
  // its text starts at column 40.
  EXPECT_TRUE(RowColours(page, 2, {kGreen, kYellow, kAnyColour, kLightRed, kWhite}));
  // Arguments are column, then row. The location and the opponent are indented by two blanks, so
  // their text starts at column 42, while labels start at column 40.
  EXPECT_EQ(AttrAt(page, 42, 7), kYellow);
  EXPECT_EQ(AttrAt(page, 42, 9), kYellow);
  EXPECT_EQ(AttrAt(page, 40, 10), kWhite);
}

TEST_F(PlayerEditorTest, StyleDecidesBowlingBlockAndStumpingsLine) {
  struct Case {
    std::uint8_t style;
    std::string row8;
    std::string row13;
    std::vector<std::string> rows15to22;
  };
  const std::string against = "[2] Highest score against     :";
  const std::string highScore = "[H] Highest Score :   0";
  // Without a bowling block the Quit line moves up to row 16, and rows 17 to 22 must be blank.
  const std::vector<std::string> noBowling = {"", "[Q] Quit", "", "", "", "", "", ""};
  // The two labels are parameters because the pages differ by one blank: a bowler's value follows
  // the colon directly, an all rounder's comes after a space. The 112.4 overs are shown as 112.
  auto bowling = [](std::string_view type, std::string_view overs) {
    return std::vector<std::string>{
        "Bowling",
        Row(std::string(type) + "Medium", "[6] Location of best bowl :"),
        Row(std::string(overs) + "112", "  The Oval"),
        Row("[K] Total Wickets : 31", "[7] Best Bowl against     :"),
        Row("[L] Runs Conceeded : 402", "  Pakistan"),
        Row("[M] Best Bowl :   5/ 32", "[8] Five wicket bags : 2"),
        "",
        "[Q] Quit"};
  };
  // Styles 2 and 4 get the bowling block and style 3 alone gets the stumpings line. Style 0 has no
  // name, so its label stands without a value and the page is otherwise a batsman's.
  const std::vector<Case> cases = {
      {1, Row("[C] Player Style : Batsman", against), highScore, noBowling},
      {2, Row("[C] Player Style : Bowler", against), highScore,
       bowling("[I] Type :", "[J] Total Overs Bowled :")},
      {3, Row("[C] Player Style : W-Keeper", against), Row(highScore, "[S] Stumpings: 9"),
       noBowling},
      {4, Row("[C] Player Style : All Rounder", against), highScore,
       bowling("[I] Type : ", "[J] Total Overs Bowled : ")},
      {0, Row("[C] Player Style :", against), highScore, noBowling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    Squad[4] = Bowler(c.style);
    // Without this, seen.at(0) would still be the first case's page.
    script.seen.clear();
    script.Key('Q');
    ASSERT_EQ(Edit(4), ScriptRun::Finished);
    const ScreenModel& page = script.seen.at(0);
    EXPECT_EQ(RowText(page, 8), c.row8) << ScreenDump(page);
    EXPECT_EQ(RowText(page, 13), c.row13) << ScreenDump(page);
    EXPECT_TRUE(RowsRead(page, 15, c.rows15to22));
  }
}

TEST_F(PlayerEditorTest, LongNameIsCutAtColumn39AndLongLocationWrapsOntoNextRow) {
  const std::string name = "Christopher Montgomery-Sm";  // 25
  const std::string location = "Melbourne Cricket Ground, Yarra Park, Jolimont, Victoria 3002";
  // The column sums below depend on this length: 39 characters fit on row 7 and 22 are left over.
  ASSERT_EQ(location.size(), 61u);
  TeamRecord p = MakePlayer(name);
  p.HighScoreLocation = location;
  Squad[12] = p;
  script.Key('Q');
  ASSERT_EQ(Edit(12), ScriptRun::Finished);

  const ScreenModel& page = script.seen.at(0);
  EXPECT_EQ(RowText(page, 6),
            Row("[A] Player 12 Name : Christopher Montgo", "[1] Location of highest score :"));
  // 41 cells fit from column 40; the rest lands over the start of row 8.
  EXPECT_EQ(RowText(page, 7), Row("[B] Total Games Played : 0", "  " + location.substr(0, 39)));
  std::string row8 = "[C] Player Style : Batsman";
  // The 22 leftover characters cover the first 22 of the row's 26, so only "sman" of "Batsman"
  // stays visible after them. This holds because the location is written after the left half of
  // row 8.
  row8.replace(0, location.size() - 39, location.substr(39));
  EXPECT_EQ(RowText(page, 8), Row(row8, "[2] Highest score against     :"));
  // The name is cut on the screen only; the record keeps all 25 letters.
  EXPECT_EQ(Squad[12].PlayerName.View(), name);
}

// Each key with a style it applies to: the prompt it shows on row 24 (asked
// again after every rejected answer) and what it stores.
TEST_F(PlayerEditorTest, KeysPromptOnRow24AndStoreTheirField) {
  struct Case {
    int key;
    std::uint8_t style;
    std::string_view prompt;
    std::vector<std::string_view> answers;  // the last one is accepted
    // Turns the stored field into text, so that strings, counts and reals can share one
    // comparison.
    std::function<std::string(const TeamRecord&)> field;
    std::string stored;
  };
  // Several answers pin down how input is converted. "$10" is read as hexadecimal and gives 16.
  // 70000 catches wraps at 16 bits to 70000 - 65536 = 4464. Style 257 wraps at 8 bits to 1 before
  // the range check, so it is accepted where 0 and 5 are refused. A negative count such as -2
  // games is stored as it is. Long texts are cut to their field: 25 characters for a name, 30 for
  // an opponent.
  const std::vector<Case> cases = {
      {'X', 1, "Enter Batting Role [1] Opener [2] Top Order [3] Mid Order [4] Tail End : ",
       {"0", "5", "Top", "3"}, [](const TeamRecord& r) { return r.BattingRole.String(); }, "Mid"},
      {'6', 2, "New Location : ", {"Eden Gardens"},
       [](const TeamRecord& r) { return r.BestBowlLocation.String(); }, "Eden Gardens"},
      {'7', 4, "New Opposition : ", {"West Indies Cricket Board Eleven XI"},
       [](const TeamRecord& r) { return r.BestBowlAgainst.String(); },
       "West Indies Cricket Board Elev"},
      {'8', 2, "Total Five Wicket Bags : ", {"3"},
       [](const TeamRecord& r) { return std::to_string(r.FiveWicketBags); }, "3"},
      {'1', 1, "New Location : ", {"Lord's"},
       [](const TeamRecord& r) { return r.HighScoreLocation.String(); }, "Lord's"},
      {'2', 3, "New Oppostion : ", {"England"},
       [](const TeamRecord& r) { return r.HighScoreAgainst.String(); }, "England"},
      {'3', 1, "Total 50's : ", {"6"},
       [](const TeamRecord& r) { return std::to_string(r.Fifties); }, "6"},
      {'4', 2, "Total 100's : ", {"$10"},
       [](const TeamRecord& r) { return std::to_string(r.Hundreds); }, "16"},
      {'W', 1, "New Catches : ", {"70000"},
       [](const TeamRecord& r) { return std::to_string(r.Catches); }, "4464"},
      {'S', 3, "Total Stumpings : ", {"many", "11"},
       [](const TeamRecord& r) { return std::to_string(r.Stumpings); }, "11"},
      {'A', 1, "New Name : ", {"Bartholomew Fitzwilliam-Smythe"},
       [](const TeamRecord& r) { return r.PlayerName.String(); }, "Bartholomew Fitzwilliam-S"},
      {'B', 4, "Enter Total Games Played : ", {"-2"},
       [](const TeamRecord& r) { return std::to_string(r.GamesPlayed); }, "-2"},
      {'C', 3, "New style, [1] Batsman [2] Bowler [3] W-Keeper [4] All Rounder: ",
       {"x", "0", "5", "257"}, [](const TeamRecord& r) { return std::to_string(r.Style); }, "1"},
      {'I', 2, "Enter Bowling Type [1] Spin [2] Medium [3] Fast : ", {"4", "0", "3"},
       [](const TeamRecord& r) { return r.BowlingType.String(); }, "Fast"},
      {'J', 4, "Enter Overs Bowled : ", {"10.3"},
       [](const TeamRecord& r) { return Fixed(r.OversBowled); }, "10.30"},
      {'K', 2, "Enter Wickets Taken : ", {"four", "4"},
       [](const TeamRecord& r) { return Fixed(r.WicketsTaken); }, "4.00"},
      {'L', 4, "Enter Runs Conceeded : ", {"120"},
       [](const TeamRecord& r) { return Fixed(r.RunsConceded); }, "120.00"},
      {'D', 1, "Enter Total At Bats : ", {"14"},
       [](const TeamRecord& r) { return Fixed(r.AtBats); }, "14.00"},
      {'E', 3, "Enter Total Not Outs: ", {"2"},
       [](const TeamRecord& r) { return Fixed(r.NotOuts); }, "2.00"},
      {'F', 2, "Enter Total Runs : ", {"abc", "1.2e3"},
       [](const TeamRecord& r) { return Fixed(r.TotalRuns); }, "1200.00"},
      {'G', 1, "Enter Strike Rate : ", {"77.25"},
       [](const TeamRecord& r) { return Fixed(r.StrikeRate); }, "77.25"},
      {'H', 1, "Enter Highest Score : ", {"132"},
       [](const TeamRecord& r) { return Fixed(r.HighScore); }, "132.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key ") + static_cast<char>(c.key));
    // A fresh record for each case, so nothing stored by an earlier key can make a later one pass.
    Squad[5] = Bowler(c.style);
    script.seen.clear();
    script.Key(c.key);
    for (std::string_view answer : c.answers) script.Line(answer);
    script.Key('Q');
    ASSERT_EQ(Edit(5), ScriptRun::Finished);
    EXPECT_EQ(c.field(Squad[5]), c.stored);
    // Counting starts at 1 because screen 0 is the page itself. Screen i is the one waiting for
    // answer i, so a refused answer must bring the same prompt back on the next screen.
    for (std::size_t i = 1; i <= c.answers.size(); ++i) {
      const ScreenModel& asking = script.seen.at(i);
      EXPECT_TRUE(PromptWaits(asking, 24, c.prompt)) << "answer " << i;
      EXPECT_EQ(AttrAt(asking, 1, 24), kWhite);
    }
  }
}

TEST_F(PlayerEditorTest, KeysOutsideTheStyleOnlyRedrawAndLeaveTheSlotAlone) {
  struct Case {
    std::uint8_t style;
    std::string_view keys;
  };
  // The keys of the hidden lines: the bowling block for styles 1 and 3, stumpings for 2 and 4.
  // Style 1 also tries S and two characters that belong to no command.
  const std::vector<Case> cases = {
      {1, "IJKLM678SZ?"},
      {3, "IJKLM678"},
      {2, "S"},
      {4, "S"},
  };
  for (const Case& c : cases) {
    // Batsmen and keepers keep stale bowling figures: nothing recomputes them.
    TeamRecord before = Bowler(c.style);
    // The entered figures would give values above zero, so a recompute for these styles would
    // change the bytes and fail the comparison below.
    if (c.style == 1 || c.style == 3) {
      before.EconomyRate = 0.0;
      before.BowlingAverage = 0.0;
    }
    for (char key : c.keys) {
      SCOPED_TRACE(std::string("style ") + std::to_string(c.style) + " key " + key);
      Squad[7] = before;
      script.Key(key).Key('Q');
      ASSERT_EQ(Edit(7), ScriptRun::Finished) << "a prompt took the Q";
      // Comparing the whole record also catches changes to fields that the page does not show.
      EXPECT_EQ(Bytes(RecordBytes(Squad[7]), RecordBytes(Squad[7]) + kTeamRecordSize),
                Bytes(RecordBytes(before), RecordBytes(before) + kTeamRecordSize));
    }
  }
}

TEST_F(PlayerEditorTest, BestBowlAsksRunsThenWickets) {
  Squad[2] = Bowler(2);
  // The order of the answers is the reverse of the display: runs are typed first, yet the page
  // reads wickets/runs, here 6/ 41.
  script.Key('M').Line("41").Line("6").Key('Q');
  ASSERT_EQ(Edit(2), ScriptRun::Finished);
  EXPECT_EQ(RowText(script.seen.at(1), 24), "Enter Best Bowl - Runs :");
  EXPECT_EQ(RowText(script.seen.at(2), 24), "Enter Best Bowl - Wickets :");
  EXPECT_EQ(static_cast<double>(Squad[2].BestBowlRuns), 41.0);
  EXPECT_EQ(static_cast<double>(Squad[2].BestBowlWickets), 6.0);
  EXPECT_EQ(RowText(script.seen.at(3), 20),
            Row("[M] Best Bowl :   6/ 41", "[8] Five wicket bags : 2"));
}

TEST_F(PlayerEditorTest, DerivedFiguresFollowEachPassIncludingTheLast) {
  struct Case {
    std::string_view name;
    std::uint8_t style;
    std::function<void(TeamRecord&)> setup;
    int key;
    // An empty answer marks the case whose key is Q itself, so neither a line nor a second Q is
    // queued for it.
    std::string_view answer;  // empty: the key asks nothing
    std::function<std::string(const TeamRecord&)> derived;
    std::string expected;
  };
  auto average = [](const TeamRecord& r) { return Fixed(r.BattingAverage); };
  auto balls = [](const TeamRecord& r) { return Fixed(r.BallsFaced); };
  auto bowling = [](const TeamRecord& r) {
    return Fixed(r.EconomyRate) + " " + Fixed(r.BowlingAverage);
  };
  // With 3 at bats and 3 not outs the divisor is 0 and the average becomes the total runs, 150.
  // With 10 and 2 it is 400 / 8 = 50. With 3 and 4 the divisor is negative and the old 33.50
  // stays. Balls faced are runs * 100 / strike rate, 50 * 100 / 80 = 62.5, and a strike rate of 0
  // sets them to 0 instead of keeping the old 99.
  const std::vector<Case> cases = {
      {"all not out", 1, [](TeamRecord& r) { r.AtBats = 3.0; r.NotOuts = 3.0; }, 'F', "150",
       average, "150.00"},
      {"ordinary average", 1, [](TeamRecord& r) { r.AtBats = 10.0; r.NotOuts = 2.0; }, 'F', "400",
       average, "50.00"},
      {"more not outs than innings", 1,
       [](TeamRecord& r) { r.AtBats = 3.0; r.NotOuts = 4.0; r.BattingAverage = 33.5; }, 'F', "90",
       average, "33.50"},
      {"balls faced", 1, [](TeamRecord& r) { r.TotalRuns = 50.0; }, 'G', "80", balls, "62.50"},
      {"no strike rate", 1, [](TeamRecord& r) { r.TotalRuns = 50.0; r.BallsFaced = 99.0; }, 'G',
       "0", balls, "0.00"},
      {"economy and average", 2,
       [](TeamRecord& r) {
         // Economy is 120 / 30 = 4.00 and the average 120 / 4 = 30.00. The 99 would show through
         // if the average were not recomputed.
         r.OversBowled = 30.0; r.WicketsTaken = 4.0; r.BowlingAverage = 99.0;
       },
       'L', "120", bowling,
       "4.00 30.00"},
      {"no wickets", 4, [](TeamRecord& r) {
         // Taking the wickets to 0 resets the average from 40 to 0, while the economy, 120 / 30,
         // does not depend on wickets.
         r.OversBowled = 30.0; r.RunsConceded = 120.0; r.WicketsTaken = 3.0;
         r.BowlingAverage = 40.0;
       },
       'K', "0", bowling, "4.00 0.00"},
      {"the Q pass", 1,
       [](TeamRecord& r) {
         // Q is the only key here, so 400 / 8 = 50.00 can only come from a recompute done in the
         // pass that leaves the editor.
         r.AtBats = 10.0; r.NotOuts = 2.0; r.TotalRuns = 400.0; r.BattingAverage = 0.0;
       },
       'Q', "", average, "50.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TeamRecord p = MakePlayer("Len Hutton", c.style);
    c.setup(p);
    Squad[9] = p;
    script.Key(c.key);
    if (!c.answer.empty()) script.Line(c.answer).Key('Q');
    ASSERT_EQ(Edit(9), ScriptRun::Finished);
    EXPECT_EQ(c.derived(Squad[9]), c.expected);
  }
}

TEST_F(PlayerEditorTest, StyleChangeHidesBowlingBlockAndKeepsItsFigures) {
  Squad[6] = Bowler(2);
  // Gives five screens: the bowler page, the style prompt, the batsman page, the prompt again and
  // the bowler page once more. The even indexes are the pages.
  script.Key('C').Line("1").Key('C').Line("2").Key('Q');
  ASSERT_EQ(Edit(6), ScriptRun::Finished);
  const ScreenModel& asBowler = script.seen.at(0);
  const ScreenModel& asBatsman = script.seen.at(2);
  const ScreenModel& again = script.seen.at(4);
  EXPECT_EQ(RowText(asBatsman, 15), "");
  EXPECT_EQ(RowText(asBatsman, 16), "[Q] Quit");
  // Six empty rows, 17 to 22: nothing of the longer bowler page may remain below the Quit line.
  EXPECT_TRUE(RowsRead(asBatsman, 17, Rows(6)));
  // The expected block is taken from the first page, so the test demands the same figures after
  // the round trip whatever they are.
  Rows bowlerRows;
  for (int row = 15; row <= 22; ++row) bowlerRows.push_back(RowText(asBowler, row));
  EXPECT_TRUE(RowsRead(again, 15, bowlerRows));
  EXPECT_EQ(RowText(again, 17), Row("[J] Total Overs Bowled :112", "  The Oval"));
}

// The bowling recompute follows the style as C leaves it in the same pass.
TEST_F(PlayerEditorTest, BowlingRecomputeUsesTheStyleSetByC) {
  struct Case {
    std::uint8_t from;
    std::string_view to;
    std::string economy;
  };
  // 120 runs in 30 overs make 4.00. Going from 2 to 1 leaves 0.00, which shows that no recompute
  // runs under the old style before C stores the new one.
  const std::vector<Case> cases = {{1, "4", "4.00"}, {2, "1", "0.00"}, {3, "2", "4.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::string(c.to));
    TeamRecord p = MakePlayer("Wes Hall", c.from);
    p.OversBowled = 30.0;
    p.WicketsTaken = 4.0;
    p.RunsConceded = 120.0;
    Squad[8] = p;
    script.Key('C').Line(c.to).Key('Q');
    ASSERT_EQ(Edit(8), ScriptRun::Finished) << "C asked more than the style";
    EXPECT_EQ(Fixed(Squad[8].EconomyRate), c.economy);
  }
}

TEST_F(PlayerEditorTest, HighScoreAsksNotOutOnlyWhenThereAreNotOuts) {
  struct Case {
    double notOuts;
    char before;
    std::optional<std::string_view> answer;  // none: no question expected
    char after;
  };
  // With not outs at zero or below, the mark is cleared without a question. Otherwise "yes" and
  // "Y" set it, while "no" and an empty line clear it, even if it was set before.
  const std::vector<Case> cases = {
      {0.0, '*', std::nullopt, ' '}, {-1.0, '*', std::nullopt, ' '}, {1.0, ' ', "yes", '*'},
      {1.0, ' ', "Y", '*'},          {1.0, '*', "", ' '},            {2.0, '*', "no", ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("not outs " + std::to_string(c.notOuts) + " answer " +
                 std::string(c.answer.value_or("(none)")));
    TeamRecord p = MakePlayer("Garfield Sobers");
    p.NotOuts = c.notOuts;
    p.HighScoreNotOut = c.before;
    Squad[10] = p;
    script.seen.clear();
    script.Key('H').Line("254");
    // Queued only where the question is expected; if it came up uninvited it would take the Q and
    // the run would not finish.
    if (c.answer) script.Line(*c.answer);
    script.Key('Q');
    ASSERT_EQ(Edit(10), ScriptRun::Finished);
    EXPECT_EQ(static_cast<double>(Squad[10].HighScore), 254.0);
    EXPECT_EQ(Squad[10].HighScoreNotOut, c.after);
    if (c.answer) {
      // Screen 1 asks for the score, so the not-out question is on screen 2.
      const ScreenModel& asking = script.seen.at(2);
      EXPECT_TRUE(PromptWaits(asking, 24, "Was High Score Not Out [Y/N] : "));
    }
    EXPECT_EQ(RowText(script.seen.back(), 13),
              std::string("[H] Highest Score : 254") + (c.after == '*' ? "*" : ""));
  }
}

TEST_F(PlayerEditorTest, NotOutsChangeLeavesTheHighScoreMark) {
  TeamRecord p = MakePlayer("Viv Richards");
  p.NotOuts = 1.0;
  p.HighScoreNotOut = '*';
  Squad[11] = p;
  // Taking the not outs back to 0 does not clear the mark, although H would clear it with the same
  // count.
  script.Key('E').Line("0").Key('Q');
  ASSERT_EQ(Edit(11), ScriptRun::Finished);
  EXPECT_EQ(Squad[11].HighScoreNotOut, '*');
}

TEST_F(PlayerEditorTest, LowerCaseKeysWorkLikeUpperCase) {
  Squad[1] = MakePlayer("Sunil Gavaskar");
  // Both the command and the quit key are lower case, so the run finishes only if each is
  // recognised.
  script.Key('x').Line("4").Key('q');
  ASSERT_EQ(Edit(1), ScriptRun::Finished);
  EXPECT_EQ(Squad[1].BattingRole.View(), "Tail");
}

}  // namespace
