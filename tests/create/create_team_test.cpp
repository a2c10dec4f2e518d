/*
 * Plays the whole dialogue that creates a team and compares the questions, the screens and the
 * file with tables. A Question ties a prompt and its answer to the change it makes in a record,
 * and Asked turns a list of them into a dialogue and an expected player. The script is queued in
 * the order the command asks: file name, team history, a key, squad size, players, closing key. A
 * new file is written as players are completed, while an existing team's file is replaced after
 * the last one.
 */
#include "create/create_team.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/team/team_file.h"
#include "create_test_support.h"
#include "support/game_dir.h"
#include "support/player_builder.h"
#include "support/screen_checks.h"

namespace {

// The screen row on which the questions about a player stand.
constexpr int kRow = 8;
// The prompts are the text expected on the screen, so spelling, spacing and the trailing blank
// have to agree with what the command shows.
const std::string kFileName = "[Max 8 Characters no extension necessary] : ";
const std::string kSquadSize = "How many in squad? [Minimum 12, Maximum 16]: ";
const std::string kGames = "Enter Total Games Played : ";
const std::string kStyle = "Enter style, [1] Batsman [2] Bowler [3] W-Keeper [4] All Rounder: ";
const std::string kRole =
    "Enter Batting Role [1] Opener [2] Top Order [3] Mid Order [4] Tail End : ";
const std::string kBowlType = "Enter Bowling Type [1] Spin [2] Medium [3] Fast : ";
const std::string kOvers = "Enter Overs Bowled : ";
const std::string kWickets = "Enter Wickets Taken : ";
const std::string kConceded = "Enter Runs Conceeded : ";
const std::string kBestRuns = "Enter Best Bowl - Runs : ";
const std::string kBestWickets = "Enter Best Bowl - Wickets : ";
const std::string kBestWhere = "Location Of Best Bowl : ";
const std::string kBestAgainst = "Best Bowl Against : ";
const std::string kFiveWickets = "Five Wicket Bags : ";
const std::string kAtBats = "Enter Total At Bats : ";
const std::string kNotOuts = "Enter Total Not Outs: ";
const std::string kRuns = "Enter Total Runs : ";
const std::string kStrikeRate = "Enter Strike Rate : ";
const std::string kHighScore = "Enter Highest Score : ";
const std::string kHighWhere = "Where Highest Score Was Set : ";
const std::string kHighAgainst = "Opposition When Highest Score Set : ";
const std::string kNotOut = "Was High Score Not Out [Y/N] : ";
const std::string kFifties = "How Many 50's : ";
const std::string kHundreds = "How Many 100's : ";
const std::string kCatches = "Career Catches : ";
const std::string kStumpings = "Career Stumpings : ";

// Indexed by the answer to the role question, so index 0 is only a filler. The stored word is
// shorter than the prompt's: answer 2, Top Order, stores Top.
const char* const kRoles[] = {"", "Opener", "Top", "Mid", "Tail"};

using R = TeamRecord;
// What an answer leaves in the record; empty when the question is asked
// again or the answer keeps the blank slot's value.
using Field = std::function<void(TeamRecord&)>;
template <typename M, typename V>
Field Sets(M R::*field, V value) {
  // Both the member pointer and the value are captured by copy, so the function can be kept in a
  // table after this call has returned.
  return [field, value](TeamRecord& r) { r.*field = value; };
}

// One row of a creation table: the question, what is typed, what it stores,
// and the row the question stands on.
struct Question {
  std::string prompt;
  std::string typed;
  Field field = {};
  int row = kRow;
};

// What is typed for one player, and the record those answers should leave.
struct Player {
  Dialogue dialogue;
  TeamRecord expected;
};

// The player the questions make of a blanked slot; `derived` adds the
// figures worked out from the answers.
Player Asked(const std::vector<Question>& questions, const std::vector<Field>& derived = {}) {
  // The expected record starts as the blank slot, so a question without a field leaves that value
  // to be checked as well.
  Player player{{}, MakePlayer("[Empty Slot]")};
  for (const Question& q : questions) {
    player.dialogue.push_back({q.row, q.prompt, q.typed});
    // An empty std::function throws when called, hence the test.
    if (q.field) q.field(player.expected);
  }
  // Derived figures are given as results and not computed here, so the test does not depend on the
  // formulas it checks.
  for (const Field& f : derived) f(player.expected);
  return player;
}

std::string NamePrompt(int p) { return "Enter name " + std::to_string(p) + " : "; }

// A player with no figures at all: bowlers get spin and zeros.
Player Plain(int p, std::string name, std::uint8_t style, int role) {
  // The role must be 1 to 4, as it indexes kRoles. Answers of 0 carry no field because the blank
  // slot holds zeros already.
  std::vector<Question> questions = {
      {NamePrompt(p), name, Sets(&R::PlayerName, name)},
      {kGames, "0"},
      {kStyle, std::to_string(style), Sets(&R::Style, style)},
      {kRole, std::to_string(role), Sets(&R::BattingRole, kRoles[role])}};
  // Bowlers and all-rounders get the bowling questions between role and batting. The type is
  // stored even for a player who has bowled no overs.
  if (style == 2 || style == 4)
    questions.insert(questions.end(), {{kBowlType, "1", Sets(&R::BowlingType, "Spin")},
                                       {kOvers, "0"},
                                       {kWickets, "0"},
                                       {kConceded, "0"},
                                       {kBestRuns, "0"},
                                       {kBestWickets, "0"},
                                       {kBestWhere, ""},
                                       {kBestAgainst, ""},
                                       {kFiveWickets, "0"}});
  // The question whether the high score was not out is missing on purpose: with 0 not outs it is
  // not asked.
  questions.insert(questions.end(), {{kAtBats, "0"},
                                     {kNotOuts, "0"},
                                     {kRuns, "0"},
                                     {kStrikeRate, "0"},
                                     {kHighScore, "0"},
                                     {kHighWhere, ""},
                                     {kHighAgainst, ""},
                                     {kFifties, "0"},
                                     {kHundreds, "0"},
                                     {kCatches, "0"}});
  // Stumpings are asked of a wicket-keeper alone, as the last question.
  if (style == 3) questions.push_back({kStumpings, "0"});
  return Asked(questions);
}

// Twelve players that meet every rule of squad make-up once the four blank
// slots after them add their openers.
std::vector<Player> PlainSquad() {
  // Pairs of style and role: six batsmen, four bowlers, one all-rounder and one keeper, of whom
  // three are Top, five Mid and four Tail. None is an Opener, so the squad check depends on the
  // blank slots 13 to 16, which are Openers by default.
  const struct {
    std::uint8_t style;
    int role;
  } slots[] = {{1, 2}, {1, 2}, {1, 2}, {2, 3}, {2, 3}, {2, 3},
               {4, 3}, {3, 3}, {2, 4}, {1, 4}, {1, 4}, {1, 4}};
  std::vector<Player> squad;
  int p = 1;
  for (const auto& s : slots) {
    squad.push_back(Plain(p, "Player " + std::to_string(p), s.style, s.role));
    ++p;
  }
  return squad;
}

Dialogue ZeroHistory() {
  Dialogue d;
  // The row is raised before use, so the first prompt stands on row 4 and the fourteenth on row
  // 17.
  int row = 3;
  for (const char* prompt : {"Name of Club: ", "Year/Season: ", "Matches Played: ",
                             "Total Games Won: ", "Total Games Lost: ", "Total Games Tied: ",
                             "Lowest Team Score:  (Runs) ", "                    (Wickets) ",
                             "Highest Team Score: (Runs) ", "                    (Wickets) ",
                             "Total Times Batted First : ", "Total Times Won Batting First: ",
                             "Total Times Batted Second : ", "Total Times Won Batting Second: "})
    d.push_back({++row, prompt, ""});
  // Club and season keep their empty answers, while the twelve numbers after them become 0.
  for (int i = 2; i < static_cast<int>(d.size()); ++i) d[i].answer = "0";  // after the two texts
  return d;
}

// The values of a new team's first record that no prompt asks for.
void ExpectNewTeamValues(TeamRecord& r, int squadSize, std::string_view messageFile) {
  r.SquadSize = static_cast<std::int16_t>(squadSize);
  r.Manager = "[Vacant]";
  r.BbsTextA = "[Empty]";
  r.BbsTextB = "[Empty]";
  r.MessageFile = messageFile;
  r.NeverDelete = 'Y';
}

class CreateTeamTest : public GameDirTest {
 protected:
  // A team in memory with something in every field a new team must not take
  // over: BBS values, team fields of every slot, figures in slots 13-16.
  void FillSquadWithAnotherTeam() {
    // Squad counts from 1, and all sixteen slots are filled, so leftovers would show in the new
    // players as well as in the blank slots behind them.
    for (int i = 1; i <= kMaxSquad; ++i) {
      TeamRecord& r = Squad[i];
      r = WithBatting(MakePlayer("Old Player", 1, "Tail"), {.games = 99, .strikeRate = 70});
      r.SquadSize = 16;
      r.ClubName = "Old Club";
      r.Season = "1990";
      r.Manager = "OLD MANAGER";
      r.LastPlayed = 41;
      r.GamesLeftToday = 2;
      r.BbsTextA = "old text";
      r.BbsTextB = "old text";
      r.MessageFile = "OLDTEAM.MSG";
      r.NeverDelete = 'N';
    }
  }

  // The file name, a history of zeros, squad size 12.
  void QueueUpToPlayers(std::string_view base) {
    // The order matters, because the script hands out answers in sequence: the key ends the
    // history screen and has to come before the squad size.
    script.Line(base);
    Dialogue history = ZeroHistory();
    Queue(script, history);
    script.Key(' ');
    script.Line("12");
  }
};

TEST_F(CreateTeamTest, TwelvePlayersAreAskedInOrderAndWrittenFieldByField) {
  FillSquadWithAnotherTeam();

  // The answer abc is refused and the same question returns on row 7, so that entry has no field.
  // Batted second takes 13.5, which shows that this count is stored as a real and keeps its
  // fraction.
  const std::vector<Question> teamHistory = {
      {kFileName, "lions", {}, 5},
      {"Name of Club: ", "Stumpshire Strollers", Sets(&R::ClubName, "Stumpshire Strollers"), 4},
      {"Year/Season: ", "1998/99", Sets(&R::Season, "1998/99"), 5},
      {"Matches Played: ", "25", Sets(&R::TeamGamesPlayed, 25.0), 6},
      {"Total Games Won: ", "abc", {}, 7},
      {"Total Games Won: ", "14", Sets(&R::GamesWon, 14), 7},
      {"Total Games Lost: ", "8", Sets(&R::GamesLost, 8), 8},
      {"Total Games Tied: ", "3", Sets(&R::GamesTied, 3), 9},
      {"Lowest Team Score:  (Runs) ", "67", Sets(&R::TeamLowTotal, 67.0), 10},
      {"                    (Wickets) ", "10", Sets(&R::TeamLowWickets, 10.0), 11},
      {"Highest Team Score: (Runs) ", "312", Sets(&R::TeamHighTotal, 312.0), 12},
      {"                    (Wickets) ", "6", Sets(&R::TeamHighWickets, 6.0), 13},
      {"Total Times Batted First : ", "12", Sets(&R::TimesBattedFirst, 12), 14},
      {"Total Times Won Batting First: ", "8", Sets(&R::TimesWonBattingFirst, 8), 15},
      {"Total Times Batted Second : ", "13.5", Sets(&R::TimesBattedSecond, 13.5), 16},
      {"Total Times Won Batting Second: ", "6", Sets(&R::TimesWonBattingSecond, 6), 17}};
  // Only the dialogue is used here. The fields are applied later to player 1's expected record,
  // since team and player share record 1.
  Dialogue opening = Asked(teamHistory).dialogue;
  Queue(script, opening);
  // The number of steps queued so far is also the index of the next one, here the key that ends
  // the history. It later picks the screen that was showing when that key was asked for.
  const int historyDone = QueuedSteps(script);
  script.Key(' ');
  // Sizes one below and one above the range, an empty answer and letters all bring the question
  // back on row 6; 12 is then accepted.
  Dialogue squadSize = {{6, kSquadSize, "11"},
                        {6, kSquadSize, "17"},
                        {6, kSquadSize, ""},  // waits on the next row
                        {6, kSquadSize, "abc"},
                        {6, kSquadSize, "12"}};
  Queue(script, squadSize);

  // The first four players cover the derived figures. Ann: 400 / (10 - 2) = 50 and 400 * 100 / 80
  // = 500 balls. Bob: 52 / 10 = 5.2, 52 / 4 = 13, 20 / 4 = 5 and 20 * 100 / 50 = 40. Cy: 100 / 20
  // = 5; with no innings completed the average is his 120 runs, and without wickets or a strike
  // rate the other two stay blank. Di: 3 innings less 4 not outs is negative, so the average stays
  // blank, but 450 * 100 / 75 = 600 balls. Bob, with 0 not outs, skips the not-out question.
  std::vector<Player> players;
  // A Batsman with a not-out high score.
  players.push_back(Asked({{NamePrompt(1), "Ann Archer", Sets(&R::PlayerName, "Ann Archer")},
                           {kGames, "30", Sets(&R::GamesPlayed, 30)},
                           {kStyle, "1", Sets(&R::Style, 1)},
                           {kRole, "2", Sets(&R::BattingRole, "Top")},
                           {kAtBats, "10", Sets(&R::AtBats, 10.0)},
                           {kNotOuts, "2", Sets(&R::NotOuts, 2.0)},
                           {kRuns, "400", Sets(&R::TotalRuns, 400.0)},
                           {kStrikeRate, "80", Sets(&R::StrikeRate, 80.0)},
                           {kHighScore, "120", Sets(&R::HighScore, 120.0)},
                           {kHighWhere, "Lord's", Sets(&R::HighScoreLocation, "Lord's")},
                           {kHighAgainst, "Kent", Sets(&R::HighScoreAgainst, "Kent")},
                           {kNotOut, "yes", Sets(&R::HighScoreNotOut, '*')},
                           {kFifties, "3", Sets(&R::Fifties, 3)},
                           {kHundreds, "1", Sets(&R::Hundreds, 1)},
                           {kCatches, "7", Sets(&R::Catches, 7)}},
                          {Sets(&R::BattingAverage, 50.0), Sets(&R::BallsFaced, 500.0)}));
  // A Bowler: out-of-range role and bowling type first, never not out.
  players.push_back(Asked({{NamePrompt(2), "Bob Bowler", Sets(&R::PlayerName, "Bob Bowler")},
                           {kGames, "25", Sets(&R::GamesPlayed, 25)},
                           {kStyle, "2", Sets(&R::Style, 2)},
                           {kRole, "0"},
                           {kRole, "5"},
                           {kRole, "4", Sets(&R::BattingRole, "Tail")},
                           {kBowlType, "4"},
                           {kBowlType, "3", Sets(&R::BowlingType, "Fast")},
                           {kOvers, "10", Sets(&R::OversBowled, 10.0)},
                           {kWickets, "4", Sets(&R::WicketsTaken, 4.0)},
                           {kConceded, "52", Sets(&R::RunsConceded, 52.0)},
                           {kBestRuns, "18", Sets(&R::BestBowlRuns, 18.0)},
                           {kBestWickets, "3", Sets(&R::BestBowlWickets, 3.0)},
                           {kBestWhere, "The Oval", Sets(&R::BestBowlLocation, "The Oval")},
                           {kBestAgainst, "Surrey", Sets(&R::BestBowlAgainst, "Surrey")},
                           {kFiveWickets, "1", Sets(&R::FiveWicketBags, 1)},
                           {kAtBats, "4", Sets(&R::AtBats, 4.0)},
                           {kNotOuts, "0"},
                           {kRuns, "20", Sets(&R::TotalRuns, 20.0)},
                           {kStrikeRate, "50", Sets(&R::StrikeRate, 50.0)},
                           {kHighScore, "12", Sets(&R::HighScore, 12.0)},
                           {kHighWhere, "Hove", Sets(&R::HighScoreLocation, "Hove")},
                           {kHighAgainst, "Sussex", Sets(&R::HighScoreAgainst, "Sussex")},
                           {kFifties, "0"},
                           {kHundreds, "0"},
                           {kCatches, "2", Sets(&R::Catches, 2)}},
                          {Sets(&R::EconomyRate, 5.2), Sets(&R::BowlingAverage, 13.0),
                           Sets(&R::BattingAverage, 5.0), Sets(&R::BallsFaced, 40.0)}));
  // An All Rounder: no wickets, all innings not out, no strike rate.
  players.push_back(
      Asked({{NamePrompt(3), "Cy Allround", Sets(&R::PlayerName, "Cy Allround")},
             {kGames, "18", Sets(&R::GamesPlayed, 18)},
             {kStyle, "4", Sets(&R::Style, 4)},
             {kRole, "3", Sets(&R::BattingRole, "Mid")},
             {kBowlType, "1", Sets(&R::BowlingType, "Spin")},
             {kOvers, "20", Sets(&R::OversBowled, 20.0)},
             {kWickets, "0"},
             {kConceded, "100", Sets(&R::RunsConceded, 100.0)},
             {kBestRuns, "35", Sets(&R::BestBowlRuns, 35.0)},
             {kBestWickets, "2", Sets(&R::BestBowlWickets, 2.0)},
             {kBestWhere, "Headingley", Sets(&R::BestBowlLocation, "Headingley")},
             {kBestAgainst, "Yorkshire", Sets(&R::BestBowlAgainst, "Yorkshire")},
             {kFiveWickets, "0"},
             {kAtBats, "5", Sets(&R::AtBats, 5.0)},
             {kNotOuts, "5", Sets(&R::NotOuts, 5.0)},
             {kRuns, "120", Sets(&R::TotalRuns, 120.0)},
             {kStrikeRate, "0"},
             {kHighScore, "45", Sets(&R::HighScore, 45.0)},
             {kHighWhere, "Trent Bridge", Sets(&R::HighScoreLocation, "Trent Bridge")},
             {kHighAgainst, "Notts", Sets(&R::HighScoreAgainst, "Notts")},
             {kNotOut, "n"},
             {kFifties, "1", Sets(&R::Fifties, 1)},
             {kHundreds, "0"},
             {kCatches, "4", Sets(&R::Catches, 4)}},
            {Sets(&R::EconomyRate, 5.0), Sets(&R::BattingAverage, 120.0)}));
  // A W-Keeper: more not outs than innings, stumpings after the catches.
  players.push_back(Asked({{NamePrompt(4), "Di Keeper", Sets(&R::PlayerName, "Di Keeper")},
                           {kGames, "40", Sets(&R::GamesPlayed, 40)},
                           {kStyle, "3", Sets(&R::Style, 3)},
                           {kRole, "3", Sets(&R::BattingRole, "Mid")},
                           {kAtBats, "3", Sets(&R::AtBats, 3.0)},
                           {kNotOuts, "4", Sets(&R::NotOuts, 4.0)},
                           {kRuns, "450", Sets(&R::TotalRuns, 450.0)},
                           {kStrikeRate, "75", Sets(&R::StrikeRate, 75.0)},
                           {kHighScore, "88", Sets(&R::HighScore, 88.0)},
                           {kHighWhere, "Taunton", Sets(&R::HighScoreLocation, "Taunton")},
                           {kHighAgainst, "Somerset", Sets(&R::HighScoreAgainst, "Somerset")},
                           {kNotOut, ""},
                           {kFifties, "2", Sets(&R::Fifties, 2)},
                           {kHundreds, "0"},
                           {kCatches, "20", Sets(&R::Catches, 20)},
                           {kStumpings, "9", Sets(&R::Stumpings, 9)}},
                          {Sets(&R::BallsFaced, 600.0)}));
  {  // Styles 0, 5 and x are asked again; 257 is a Batsman.
    Player p = Plain(5, "Ed Fifth", 1, 2);
    // Entry 2 is the style question, after name and games. It now gets 0, and three more tries
    // follow before the role question. The style is kept in one byte, so 257 becomes 257 - 256 =
    // 1, the style Plain already expects.
    p.dialogue[2].answer = "0";
    p.dialogue.insert(p.dialogue.begin() + 3,
                      {{kRow, kStyle, "5"}, {kRow, kStyle, "x"}, {kRow, kStyle, "257"}});
    players.push_back(p);
  }
  {  // A name longer than its field keeps its first 25 characters.
    Player p = Plain(6, "Frederick Montgomery-Smythe", 1, 2);
    // The full 27 characters are still typed; only the expected record is cut.
    p.expected.PlayerName = "Frederick Montgomery-Smyt";
    players.push_back(p);
  }
  // These six bring the squad to the same mix as PlainSquad: six batsmen, four bowlers, one
  // all-rounder and one keeper, with three Top, five Mid and four Tail.
  const struct {
    std::uint8_t style;
    int role;
  } rest[] = {{2, 3}, {2, 3}, {2, 3}, {1, 4}, {1, 4}, {1, 4}};
  for (const auto& s : rest) {
    // The number in the prompt follows from the players already listed, so these run from 7 to 12.
    const int p = static_cast<int>(players.size()) + 1;
    players.push_back(Plain(p, "Player " + std::to_string(p), s.style, s.role));
  }
  for (Player& p : players) Queue(script, p.dialogue);
  // No openers among the twelve: the check passes, without a key, only if
  // it counts slots 13-16 as the blank Openers the command left there.
  const int closing = QueuedSteps(script);
  script.Key(' ');

  EXPECT_EQ(RunUntilScriptEnds(CreateNewTeam), ScriptRun::Finished);
  EXPECT_TRUE(script.Finished());

  ExpectAsked(script, opening);
  ExpectAsked(script, squadSize);
  for (const Player& p : players) ExpectAsked(script, p.dialogue);

  const std::vector<std::string> historyScreen = {"Create New Team",
                                                  "---------------",
                                                  "",
                                                  "Name of Club: Stumpshire Strollers",
                                                  "Year/Season: 1998/99",
                                                  "Matches Played: 25",
                                                  "Total Games Won: 14",
                                                  "Total Games Lost: 8",
                                                  "Total Games Tied: 3",
                                                  "Lowest Team Score:  (Runs) 67",
                                                  "                    (Wickets) 10",
                                                  "Highest Team Score: (Runs) 312",
                                                  "                    (Wickets) 6",
                                                  "Total Times Batted First : 12",
                                                  "Total Times Won Batting First: 8",
                                                  "Total Times Batted Second : 13.5",
                                                  "Total Times Won Batting Second: 6",
                                                  "",
                                                  "Team History Complete - Press ANY key"};
  const ScreenModel& history = script.seen.at(historyDone);
  EXPECT_TRUE(ScreenReads(history, historyScreen));
  EXPECT_TRUE(RowColours(history, 1, {kGreen, kYellow, kAnyColour, kWhite}));
  // Column 15 of row 4 is the first letter of the club name, after the 14 characters of its
  // prompt, so this checks the colour of a typed answer.
  EXPECT_EQ(AttrAt(history, 15, 4), kLightMagenta);

  // The last try is looked at, so the heading must still stand after four refused sizes.
  const ScreenModel& squadScreen = script.seen.at(squadSize.back().step);
  EXPECT_TRUE(RowsRead(squadScreen, 1, {"Create New Players", "------------------"}));
  EXPECT_TRUE(RowColours(squadScreen, 1, {kGreen, kYellow}));

  const ScreenModel& done = script.seen.at(closing);
  const std::vector<std::string> closingScreen = {
      "",
      "Team Creation Complete",
      "----------------------",
      "",
      "You must now load this team to be able to work upon it",
      "",
      "Press ANY key to continue"};
  EXPECT_TRUE(ScreenReads(done, closingScreen));
  EXPECT_TRUE(
      RowColours(done, 2, {kGreen, kYellow, kAnyColour, kAnyColour, kAnyColour, kLightRed}));

  // Record 1 carries the team's answers beside its player's.
  TeamRecord& first = players[0].expected;
  ExpectNewTeamValues(first, 12, "LIONS.MSG");
  for (const Question& q : teamHistory)
    if (q.field) q.field(first);

  const std::vector<TeamRecord> file = ReadTeamFile("lions.DAT");
  // Twelve records and not sixteen: the blank slots count in the squad check but are not written.
  EXPECT_EQ(ReadBytes("lions.DAT").size(), 12 * kTeamRecordSize);
  ASSERT_EQ(file.size(), 12u);
  // The old team filled the memory beforehand, so a value taken over from it, such as OLD MANAGER
  // or 41 in LastPlayed, would differ here.
  for (std::size_t i = 0; i < file.size(); ++i)
    EXPECT_TRUE(SameRecord(file[i], players[i].expected)) << "record " << i + 1;
  EXPECT_EQ(TeamFileName, "");  // the loaded team stays the current one
}

TEST_F(CreateTeamTest, TeamFileIsTheBaseAsTypedAndTheMessageFileItsUpperCase) {
  const struct {
    const char* typed;
    const char* teamFile;
    const char* messageFile;
  } cases[] = {{"lions", "lions.DAT", "LIONS.MSG"},
               {"verylongname", "verylong.DAT", "VERYLONG.MSG"},
               {"a-1_b", "a-1_b.DAT", "A-1_B.MSG"}};
  // A base name longer than eight characters is cut to eight, so verylongname gives verylong. The
  // cut applies to both names, the upper case to the message file alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QueueUpToPlayers(c.typed);
    Player first = Plain(1, "Only One", 1, 1);
    Queue(script, first.dialogue);
    // The script ends at player 2: player 1 is on disk already.
    EXPECT_EQ(RunUntilScriptEnds(CreateNewTeam), ScriptRun::AskedForMore);
    ASSERT_TRUE(std::filesystem::exists(c.teamFile));
    // One entry in the directory means that the message file is named in the record but not
    // created, and that no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
    const std::vector<TeamRecord> file = ReadTeamFile(c.teamFile);
    ASSERT_EQ(file.size(), 1u);
    // The squad size is already 12 although the file holds one record so far.
    ExpectNewTeamValues(first.expected, 12, c.messageFile);
    // Matches played was answered with 0, so record 1 has to hold 0 whatever MakePlayer puts
    // there.
    first.expected.TeamGamesPlayed = 0.0;
    EXPECT_TRUE(SameRecord(file[0], first.expected));
    // Without this the next case would find two files in the directory.
    std::filesystem::remove(c.teamFile);
  }
}

TEST_F(CreateTeamTest, NameThatCannotBeCreatedBringsTheFileNameScreenBack) {
  // The directory has to exist, so that sub/team would be a usable path if separators were let
  // through. The other names are empty, hold a wildcard, name a DOS device, climb to the parent
  // directory or bring an extension; lions ends the loop.
  std::filesystem::create_directory("sub");
  Dialogue names = {{5, kFileName, ""},         {5, kFileName, "a*b"},      {5, kFileName, "CON"},
                    {5, kFileName, "../zqout"}, {5, kFileName, "sub/team"}, {5, kFileName, "a.b"},
                    {5, kFileName, "lions"}};
  Queue(script, names);
  EXPECT_EQ(RunUntilScriptEnds(CreateNewTeam), ScriptRun::AskedForMore);

  ExpectAsked(script, names);
  for (const Exchange& e : names) {
    // The step leads to the screen on which this name was asked for, so the seven screens are
    // checked in turn and each must be drawn afresh.
    const ScreenModel& screen = script.seen.at(e.step);
    EXPECT_EQ(RowText(screen, 1), "Create New Team");
    EXPECT_EQ(RowText(screen, 2), "---------------");
    EXPECT_EQ(RowText(screen, 3), "");
    EXPECT_EQ(RowText(screen, 4), "Enter Filename Under Which New Team Will Be Saved");
    EXPECT_EQ(RowText(screen, 6), "") << "no message after " << e.answer;
  }
  // Only lions.DAT, empty until its first player is complete.
  EXPECT_EQ(ReadBytes("lions.DAT").size(), 0u);
  // Looked for outside the game directory, where the name with the leading dots would have put it.
  EXPECT_FALSE(std::filesystem::exists("../zqout.DAT"));
  EXPECT_TRUE(std::filesystem::is_empty("sub"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            2);                              // sub and lions.DAT
  EXPECT_EQ(RowText(1), "Create New Team");  // the history screen that waits
}

TEST_F(CreateTeamTest, CreatingOverTheLoadedTeamsFileReplacesItInAnyCase) {
  // The old team has sixteen records and the new one twelve, so records left over from the old
  // file would show in the count.
  std::vector<TeamRecord> old(16, MakePlayer("Old Player", 2, "Tail"));
  WriteTeamFile("TEAM1.DAT", old, "Old Club", 16);
  TeamFileName = "TEAM1.DAT";
  LoadTeam(state.team, files);

  // Typed in lower case while the file is TEAM1.DAT. The existing spelling must be used, or a file
  // system that tells case apart would end up with two files.
  QueueUpToPlayers("team1");
  std::vector<Player> squad = PlainSquad();
  for (Player& p : squad) Queue(script, p.dialogue);
  script.Key(' ');
  EXPECT_EQ(RunUntilScriptEnds(CreateNewTeam), ScriptRun::Finished);

  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
  const std::vector<TeamRecord> file = ReadTeamFile("TEAM1.DAT");
  ASSERT_EQ(file.size(), 12u);
  EXPECT_EQ(file[0].MessageFile, "TEAM1.MSG");
  // Record 1 is passed over because it also carries the team's values, which the plain players do
  // not expect.
  for (std::size_t i = 1; i < file.size(); ++i)
    EXPECT_TRUE(SameRecord(file[i], squad[i].expected)) << "record " << i + 1;
  LoadTeam(state.team, files);  // as the main menu does next
  // The club was answered with an empty text, so an empty name shows that the load read the new
  // team and not the old one.
  EXPECT_EQ(Squad[1].ClubName, "");
  EXPECT_EQ(SquadCount, 12);
  EXPECT_EQ(Squad[1].PlayerName, "Player 1");
}

// Stopped at any question (the sysop's Ctrl-C, a hang-up), the creation
// leaves the existing team exactly as it was; only the last player's answer
// replaces it.
TEST_F(CreateTeamTest, ExistingTeamIsWholeUntilTheLastPlayerIsComplete) {
  WriteTeamFile("Team1.Dat", std::vector<TeamRecord>(16, MakePlayer("Old Player", 2)), "Old Club");
  const Bytes old = ReadBytes("Team1.Dat");
  // The stops are at the first player's name, after one player, and one player short of the
  // twelve. After one player a new file would already hold a record, but an existing team must
  // still be untouched.
  for (int completed : {0, 1, 11}) {
    SCOPED_TRACE(std::to_string(completed) + " players complete");
    // Input left from the pass before would otherwise be answered first and shift the whole
    // dialogue.
    script.pending.clear();
    QueueUpToPlayers("team1");
    std::vector<Player> squad = PlainSquad();
    for (int p = 0; p < completed; ++p) Queue(script, squad[static_cast<std::size_t>(p)].dialogue);
    EXPECT_EQ(RunUntilScriptEnds(CreateNewTeam), ScriptRun::AskedForMore);
    // The whole file is compared as bytes, so even a changed squad size in record 1 would be
    // noticed.
    EXPECT_EQ(ReadBytes("Team1.Dat"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);  // no second spelling, no temporary file
  }
}

}  // namespace
