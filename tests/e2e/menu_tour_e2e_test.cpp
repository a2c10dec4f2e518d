// Every main-menu command on the real binary, in two long sessions over a
// small game directory, so the splash is waited out only twice: one works
// on the loaded team (B R F A D U), the other on the files and settings
// (S K C L E). Each step checks the screen and what reached the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"
#include "support/player_builder.h"

namespace fs = std::filesystem;

namespace {

// A squad that passes the composition check: two openers, two top order,
// four middle order, four tail enders, six who bowl and a keeper.
std::vector<TeamRecord> Badgers() {
  struct Entry {
    const char* name;
    std::uint8_t style;
    const char* role;
  };
  const Entry entries[] = {
      {"Alfie Ashdown", 1, "Opener"}, {"Bertie Bramble", 1, "Opener"},
      {"Clive Cobb", 4, "Top"},       {"Dennis Dunmore", 1, "Top"},
      {"Eddie Elmwood", 4, "Mid"},    {"Frank Fenwick", 3, "Mid"},
      {"George Gorse", 4, "Mid"},     {"Harry Hawthorn", 1, "Mid"},
      {"Dick Duckworth", 2, "Tail"},  {"Ian Ivybridge", 2, "Tail"},
      {"Jack Juniper", 2, "Tail"},    {"Ken Kestrel", 1, "Tail"},
  };
  std::vector<TeamRecord> team;
  for (const Entry& e : entries) {
    TeamRecord p = MakePlayer(e.name, e.style, e.role);
    // Styles 2 and 4 are the ones who bowl. The growing team size gives each a different average,
    // from 22 for Clive Cobb at index 2 to 30 for Jack Juniper at index 10, so the bowling table
    // has no ties.
    if (e.style == 2 || e.style == 4)
      p = WithBowling(p, {.type = "Medium", .average = 20.0 + static_cast<double>(team.size())});
    team.push_back(p);
  }
  // The opener's figures agree with each other: 400 runs over 10 - 2 completed innings is 50.
  team[0] = WithBatting(team[0], {.games = 12, .innings = 10, .notOuts = 2, .runs = 400,
                                  .average = 50, .strikeRate = 61.5, .highScore = 87,
                                  .highScoreNotOut = '*'});
  // This replaces the figures from the loop: 390 runs for 30 wickets is 13 and over 120 overs is
  // 3.25. The low average puts Dick Duckworth at the head of the bowling table.
  team[8] = WithBowling(team[8], {.type = "Fast", .overs = 120, .wickets = 30, .conceded = 390,
                                  .economy = 3.25, .average = 13, .bestWickets = 5,
                                  .bestRuns = 21});
  // Facts about the whole team are held in the first record. The best batting value repeats the
  // opener's own 87, so clearing one without the other can be told apart.
  TeamRecord& first = team[0];
  first.Season = "1995";
  first.Manager = "[Vacant]";
  first.NeverDelete = 'N';
  first.GamesWon = 13;
  first.TeamBestBatTextA = "Alfie Ashdown";
  first.TeamBestBatValueA = 87.0;
  // Partnerships are stored in records 0 and 9, and the reset under R has to clear both.
  for (TeamRecord* slot : {&team[0], &team[9]}) {
    slot->PartnerValueA = 120;
    slot->PartnerTextA = "Ashdown and Bramble";
    slot->PartnerMark = '*';
  }
  return team;
}

// Lays down two teams and no CONFIG.PVL, so the settings begin at the program's own defaults.
// WICKET.DAT is never loaded and serves to show that other files are left alone.
void WriteGame(const fs::path& dir) {
  WriteTeamFile(dir / "BADGERS.DAT", Badgers(), "Stumpshire Badgers");
  WriteTeamFile(dir / "WICKET.DAT", std::vector<TeamRecord>(13, MakePlayer("Tilly Thirdman")),
                "Little Wicket CC");
}

// A typed line and Enter.
void Answer(TmuxSession& tmux, std::string_view line) {
  tmux.SendText(line);
  tmux.SendKeys({"Enter"});
}

// A key that opens a prompt on the given row, then the answer to it.
void KeyThenAnswer(TmuxSession& tmux, std::string_view key, int row, std::string_view prompt,
                   std::string_view answer) {
  tmux.SendText(key);
  // Without this wait the answer could arrive before the prompt and be taken as menu keys. A
  // failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well.
  ASSERT_TRUE(tmux.WaitForRow(row, prompt));
  Answer(tmux, answer);
}

// The leading blanks are part of the text, so a comparison with the whole row also checks where
// the name stands. Seeing this row again is the sign that a command has returned to the main menu.
constexpr std::string_view kBadgersRow = "                       Current Team : Stumpshire Badgers";

using MenuTourE2eTest = GameDirTest;

// Each command works on the team as the one before it left it, so the order matters: A adds the
// slot that D must leave out and U must list. The file is read back after each step that changes
// it.
TEST_F(MenuTourE2eTest, LoadedTeamIsEditedThroughBRFADAndU) {
  WriteGame(dir);
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "badgers.dat"));
  EXPECT_EQ(tmux.Row(6), "                        Team Maintanence Utility");
  EXPECT_EQ(tmux.Row(9), kBadgersRow);
  EXPECT_EQ(tmux.Row(11), "                         [S] Setup BBS Configuration");
  // Column 26 is the opening bracket of [S], after 25 blanks.
  EXPECT_EQ(tmux.CellAt(26, 11).DosColour(), kLightMagenta);
  EXPECT_EQ(tmux.Row(24), "                         [Q] Quit To Dos");

  // B: a manager typed in lower case and the never-delete mark, saved on Q.
  tmux.SendText("b");
  ASSERT_TRUE(tmux.WaitForRow(1, "BBS Related Information"));
  EXPECT_EQ(tmux.Row(4), "[1] Managed by : [Vacant]");
  EXPECT_EQ(tmux.Row(7), "[4] Never Delete Team : N");
  ASSERT_NO_FATAL_FAILURE(
      KeyThenAnswer(tmux, "1", 11, "Enter new manager OR Blank for empty", "jane doe"));
  ASSERT_TRUE(tmux.WaitForRow(4, "[1] Managed by : JANE DOE"));
  // The typed answer is a whole word, but the field holds one character: "yes" is stored as a
  // capital Y.
  ASSERT_NO_FATAL_FAILURE(
      KeyThenAnswer(tmux, "4", 11, "Type Y to never delete team, or N for normal", "yes"));
  ASSERT_TRUE(tmux.WaitForRow(7, "[4] Never Delete Team : Y"));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));
  {
    const std::vector<TeamRecord> saved = ReadTeamFile(dir / "BADGERS.DAT");
    ASSERT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved[0].Manager.View(), "JANE DOE");
    EXPECT_EQ(saved[0].NeverDelete, 'Y');
  }

  // R: partnerships and the best batting cleared, the player's own best kept.
  tmux.SendText("r");
  ASSERT_TRUE(tmux.WaitForRow(1, "Partnerships and Performances"));
  EXPECT_EQ(tmux.Row(4), "[R] Reset Record Partnerships For Team");
  // The same letter has two meanings: the first r opened this screen from the main menu, and this
  // one resets the partnerships.
  tmux.SendText("r");
  ASSERT_TRUE(tmux.WaitForRow(24, "Partnerships Reset"));
  tmux.SendText(" ");
  // Row 24 must be blank again before the next key, which shows that the space was used up by the
  // message and the screen is back at its menu.
  ASSERT_TRUE(tmux.WaitForRow(24, ""));
  tmux.SendText("1");
  ASSERT_TRUE(tmux.WaitForRow(24, "Highest Individual Batting Statistics for Team Reset"));
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(24, ""));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));
  {
    const std::vector<TeamRecord> saved = ReadTeamFile(dir / "BADGERS.DAT");
    ASSERT_EQ(saved.size(), 12u);
    // Both records that held the partnership are checked, value, names and mark alike.
    for (std::size_t i : {0u, 9u}) {
      EXPECT_EQ(saved[i].PartnerValueA, 0) << i;
      EXPECT_EQ(saved[i].PartnerTextA.View(), "") << i;
      EXPECT_EQ(saved[i].PartnerMark, ' ') << i;
    }
    EXPECT_EQ(saved[0].TeamBestBatTextA.View(), "");
    EXPECT_EQ(static_cast<double>(saved[0].TeamBestBatValueA), 0.0);
    // The team's record is gone, but the opener's own 87 not out remains.
    EXPECT_EQ(static_cast<double>(saved[0].HighScore), 87.0);
    EXPECT_EQ(saved[0].HighScoreNotOut, '*');
  }

  // F: the games played, a real figure shown whole.
  tmux.SendText("f");
  ASSERT_TRUE(tmux.WaitForRow(1, "Freshen Team Statistics"));
  EXPECT_EQ(tmux.Row(5), "[B] Games Won    : 13             [2] Times Won Batting First    : 0");
  // A figure with a fraction separates what is shown from what is stored: the screen rounds 24.6
  // to 25 while the file keeps the fraction.
  ASSERT_NO_FATAL_FAILURE(KeyThenAnswer(tmux, "a", 24, "Total Games :", "24.6"));
  ASSERT_TRUE(tmux.WaitForRow(
      4, "[A] Games Played : 25             [1] Times Batted First         : 0"));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));
  // The comparison allows a tiny difference, since 24.6 has no exact binary form and the value is
  // converted from the record's own real type.
  EXPECT_NEAR(static_cast<double>(ReadTeamFile(dir / "BADGERS.DAT")[0].TeamGamesPlayed), 24.6,
              1e-9);

  // A: a thirteenth slot, empty.
  tmux.SendText("a");
  ASSERT_TRUE(tmux.WaitForRow(5, "New Player Slot added"));
  EXPECT_EQ(tmux.Row(2), "Adding New Player Slot");
  EXPECT_EQ(tmux.Row(7), "Now use the Update utility to personalise the new player");
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));
  {
    const std::vector<TeamRecord> saved = ReadTeamFile(dir / "BADGERS.DAT");
    // Adding a slot changes two things that must agree: the file grows by a record, and the squad
    // size in the first record goes up to 13.
    ASSERT_EQ(saved.size(), 13u);
    EXPECT_EQ(saved[0].SquadSize, 13);
    EXPECT_EQ(saved[12].PlayerName.View(), "[Empty Slot]");
  }

  // D: both tables; the new empty slot is in neither.
  tmux.SendText("d");
  // The prompt's row depends on the number of players: twelve fill rows 6 to 17, row 18 is blank
  // and the prompt follows. Counting the empty slot would push it to row 20.
  ASSERT_TRUE(tmux.WaitForRow(19, "Press ENTER For Bowlers"));
  EXPECT_EQ(tmux.Row(2), "1995 Stumpshire Badgers");
  EXPECT_EQ(tmux.Row(6),
            "Alfie Ashdown            Batsman      12  87*   10     2   61.50    400  50.00");
  EXPECT_EQ(tmux.Row(18), "");
  EXPECT_EQ(tmux.CellAt(1, 19).DosColour(), kLightRed);
  tmux.SendKeys({"Enter"});
  // Six players bowl, so the table fills rows 6 to 11 and the prompt stands in row 13.
  ASSERT_TRUE(tmux.WaitForRow(13, "Press ENTER To Continue"));
  EXPECT_EQ(tmux.Row(2), "1995 Stumpshire Badgers Bowlers");
  EXPECT_EQ(tmux.Row(4),
            "Bowler Name              Type        BB     O     W     R     E/R     Ave");
  EXPECT_EQ(tmux.Row(6),
            "Dick Duckworth           Fast        5/21  120   30    390    3.25   13.00");
  EXPECT_EQ(tmux.Row(12), "");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));

  // U: a new club name, then player 1's runs through the editor; leaving
  // saves all sixteen slots and the squad passes the check.
  tmux.SendText("u");
  ASSERT_TRUE(tmux.WaitForRow(21, "Enter Player Number/Record To Change, or press Q to quit"));
  EXPECT_EQ(tmux.Row(2), "Statistics");
  EXPECT_EQ(tmux.Row(5), "[A] Name of Club: Stumpshire Badgers");
  EXPECT_EQ(tmux.Row(7), " 1   Alfie Ashdown            Batsman");
  EXPECT_EQ(tmux.Row(9), " 3   Clive Cobb               All Rounder");
  // Player 1 is in row 7, so slot 13 is in row 19. Unlike the tables under D, this list does show
  // the empty slot, since this is where it is filled in.
  EXPECT_TRUE(tmux.Row(19).starts_with("13   [Empty Slot]             ")) << tmux.ScreenDump();
  Answer(tmux, "a");
  ASSERT_TRUE(tmux.WaitForRow(24, "New Club name:"));
  Answer(tmux, "Stumpshire Foxes");
  ASSERT_TRUE(tmux.WaitForRow(5, "[A] Name of Club: Stumpshire Foxes"));
  // This screen reads a line, because a player number can have two digits, so numbers, the letter
  // A and Q alike need Enter.
  Answer(tmux, "1");
  ASSERT_TRUE(tmux.WaitForRow(2, "Editing Individual Statistics"));
  EXPECT_EQ(tmux.Row(11), "[F] Total Runs : 400                   [4] 100's    : 0");
  ASSERT_NO_FATAL_FAILURE(KeyThenAnswer(tmux, "f", 24, "Enter Total Runs :", "480"));
  ASSERT_TRUE(tmux.WaitForRow(11, "[F] Total Runs : 480                   [4] 100's    : 0"));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForRow(5, "[A] Name of Club: Stumpshire Foxes"));
  Answer(tmux, "q");
  ASSERT_TRUE(tmux.WaitForRow(9, "                       Current Team : Stumpshire Foxes"));
  {
    const std::vector<TeamRecord> saved = ReadTeamFile(dir / "BADGERS.DAT");
    // The file now has sixteen records while the squad size stays at 13, so the length of the file
    // does not tell how many players there are.
    ASSERT_EQ(saved.size(), 16u);
    EXPECT_EQ(saved[0].SquadSize, 13);
    EXPECT_EQ(saved[0].ClubName.View(), "Stumpshire Foxes");
    EXPECT_EQ(static_cast<double>(saved[0].TotalRuns), 480.0);
    // The new average follows from the new runs and the unchanged innings: 480 / (10 - 2) = 60.
    EXPECT_EQ(static_cast<double>(saved[0].BattingAverage), 60.0);
  }

  ASSERT_TRUE(QuitToDos(tmux));
  EXPECT_EQ(tmux.Row(1), "Thanks for using this product");
  // Quitting writes a CONFIG.PVL even though the game began without one, filled with the default
  // name, one game per day and a grace period of 10.
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), "Your BBS Name\r\n1\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
  EXPECT_EQ(ReadTeamFile(dir / "WICKET.DAT").size(), 13u);
}

// BADGERS.DAT stays loaded while K and C make new files, which shows that creating a team does not
// load it. L then switches to the typed-in team before E deletes a third one.
TEST_F(MenuTourE2eTest, FilesAndSettingsGoThroughSKCLAndE) {
  WriteGame(dir);
  WriteTeamFile(dir / "OLDTEAM.DAT", std::vector<TeamRecord>(12, MakePlayer("Old Timer")),
                "Old Team");
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "BADGERS.DAT"));
  EXPECT_EQ(tmux.Row(9), kBadgersRow);

  // S: games per day in memory until quit; championship mode at once.
  tmux.SendText("s");
  ASSERT_TRUE(tmux.WaitForRow(1, "Setup BBS Configuration"));
  EXPECT_EQ(tmux.Row(4), "[1] Name of your BBS  : Your BBS Name");
  EXPECT_EQ(tmux.Row(5), "[2] Max games per day : 1");
  EXPECT_EQ(tmux.Row(6), "[3] Grace period      : 10");
  ASSERT_NO_FATAL_FAILURE(
      KeyThenAnswer(tmux, "2", 12, "Set maximum games allowed per day for players", "3"));
  ASSERT_TRUE(tmux.WaitForRow(5, "[2] Max games per day : 3"));
  tmux.SendText("4");
  ASSERT_TRUE(tmux.WaitForRow(1, "Game Length Options"));
  // The test has written no SYSTEM.PVL up to here, and the mode starts as Normal.
  EXPECT_EQ(tmux.Row(4), "Game mode : Normal");
  // "Game mode : " takes twelve columns, so column 13 is the first letter of the mode, which has
  // its own colour.
  EXPECT_EQ(tmux.CellAt(13, 4).DosColour(), kLightRed);
  tmux.SendText("t");
  ASSERT_TRUE(tmux.WaitForRow(13, "Game now set to championship mode"));
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(14, "Length (days) of championship competition :"));
  Answer(tmux, "30");
  ASSERT_TRUE(tmux.WaitForRow(4, "Game mode : Championship      Length : 30 Days"));
  // The length is written twice and at once, while the length screen is still open: both numbers
  // start at 30.
  EXPECT_EQ(ReadText(dir / "SYSTEM.PVL"), "30\r\n30\r\n");
  tmux.SendText("d");
  ASSERT_TRUE(tmux.WaitForRow(1, "Setup BBS Configuration"));
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));
  // The file still says 1 although the screen shows 3, because the new limit is held in memory
  // until the program quits. The last check of this test finds the 3 on disk.
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n");

  // K: twelve empty slots; the loaded team stays current.
  tmux.SendText("k");
  ASSERT_TRUE(tmux.WaitForText("[Max 8 Characters no extension necessary] :"));
  Answer(tmux, "rookies");
  ASSERT_TRUE(tmux.WaitForText("How many player slots to create? [Minimum 12, Maximum 16]:"));
  Answer(tmux, "12");
  ASSERT_TRUE(tmux.WaitForText("Now you must load your team to enable correct work upon it"));
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));
  {
    const std::vector<TeamRecord> rookies = ReadTeamFile(dir / "rookies.DAT");
    ASSERT_EQ(rookies.size(), 12u);
    EXPECT_EQ(rookies[0].ClubName.View(), "Team One");
    // The message file name is derived from the typed name and put in capitals, while the data
    // file keeps the typed lower case.
    EXPECT_EQ(rookies[0].MessageFile.View(), "ROOKIES.MSG");
    // A quick-created team starts with the never-delete mark set.
    EXPECT_EQ(rookies[0].NeverDelete, 'Y');
    EXPECT_EQ(rookies[11].PlayerName.View(), "[Empty Slot]");
  }

  // C: a whole team typed in; twelve batsmen break three squad rules.
  tmux.SendText("c");
  ASSERT_TRUE(tmux.WaitForText("[Max 8 Characters no extension necessary] :"));
  EXPECT_EQ(tmux.Row(1), "Create New Team");
  Answer(tmux, "nomads");
  ASSERT_TRUE(tmux.WaitForText("Name of Club:"));
  // Fourteen answers in the order of the prompts, from club name and season to the times won
  // batting second. The fourth, 11, and the last, 4, are looked up in the saved record below.
  for (const char* line : {"Newtown Nomads", "1997", "20", "11", "8", "1", "89", "10", "312", "7",
                           "12", "7", "8", "4"})
    Answer(tmux, line);
  ASSERT_TRUE(tmux.WaitForText("Team History Complete - Press ANY key"));
  EXPECT_EQ(tmux.Row(4), "Name of Club: Newtown Nomads");
  EXPECT_EQ(tmux.Row(11), "                    (Wickets) 10");
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(6, "How many in squad? [Minimum 12, Maximum 16]:"));
  Answer(tmux, "12");
  // Roles cycle Top, Mid, Tail, Opener: three middle-order players only.
  const char* roles[] = {"2", "3", "4", "1"};
  for (int p = 1; p <= 12; ++p) {
    const std::string name = "Nomad " + std::to_string(p);
    // Waiting for the numbered name prompt keeps the typing in step with the program, so a
    // miscounted answer fails at the player where it happens.
    ASSERT_TRUE(tmux.WaitForRow(8, "Enter name " + std::to_string(p) + " :"));
    Answer(tmux, name);
    // Thirteen answers for each player. The runs, 10 times the player's number, differ from one to
    // the next, so a mixed-up record would show.
    for (const std::string& line :
         {std::string("5"), std::string("1"), std::string(roles[(p - 1) % 4]), std::string("4"),
          std::string("0"), std::to_string(10 * p), std::string("50"), std::to_string(p),
          std::string("Lord's"), std::string("Foxes"), std::string("0"), std::string("0"),
          std::string("1")})
      Answer(tmux, line);
  }
  // The reports come one after another, each waiting for a key. The middle order is first, with
  // players 2, 6 and 10 making three where four are needed.
  ASSERT_TRUE(tmux.WaitForRow(5, "Errors in Team : Less than 4 Mid Order Batsman"));
  EXPECT_EQ(tmux.Row(2), "Team DATA File Has Errors!");
  EXPECT_EQ(tmux.Row(7), "You have an inadequate number of mid order batsman in your team");
  EXPECT_EQ(tmux.CellAt(1, 5).DosColour(), kRed);
  EXPECT_TRUE(tmux.CellAt(1, 5).blink);
  tmux.SendText(" ");
  // The second report is written below the first, from row 11 on, so waiting for that row tells
  // the two apart.
  ASSERT_TRUE(tmux.WaitForRow(11, "Errors in Team : Less than 5 Bowlers in Total!"));
  EXPECT_EQ(tmux.Row(17), "Press ANY key to continue");
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForText("Errors in Team : No Wicket Keeper!"));
  tmux.SendText(" ");
  // The broken rules don't stop the creation: the file is written with the team as typed.
  ASSERT_TRUE(tmux.WaitForRow(2, "Team Creation Complete"));
  EXPECT_EQ(tmux.Row(5), "You must now load this team to be able to work upon it");
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(9, kBadgersRow));
  {
    const std::vector<TeamRecord> nomads = ReadTeamFile(dir / "nomads.DAT");
    ASSERT_EQ(nomads.size(), 12u);
    EXPECT_EQ(nomads[0].SquadSize, 12);
    EXPECT_EQ(nomads[0].ClubName.View(), "Newtown Nomads");
    EXPECT_EQ(nomads[0].Season.View(), "1997");
    EXPECT_EQ(nomads[0].MessageFile.View(), "NOMADS.MSG");
    EXPECT_EQ(nomads[0].GamesWon, 11);
    EXPECT_EQ(nomads[0].TimesWonBattingSecond, 4);
    EXPECT_EQ(nomads[4].PlayerName.View(), "Nomad 5");
    // Player 5 begins the second round of the four roles, so he has the first one again, Top.
    EXPECT_EQ(nomads[4].BattingRole.View(), "Top");
    EXPECT_EQ(static_cast<double>(nomads[4].TotalRuns), 50.0);
    // Derived from the answers: 50 runs over 4 innings with no not outs is 12.5.
    EXPECT_EQ(static_cast<double>(nomads[4].BattingAverage), 12.5);
    // Also worked out and not typed: 50 runs at a strike rate of 50 per hundred balls means 100
    // balls.
    EXPECT_EQ(static_cast<double>(nomads[4].BallsFaced), 100.0);
  }

  // L: the new team becomes the current one.
  tmux.SendText("l");
  ASSERT_TRUE(tmux.WaitForText("Name of File to Load :"));
  EXPECT_EQ(tmux.Row(4), "Valid DATA files avialable");
  // The list starts in row 6 with names in capitals, including the file that is nomads.DAT on
  // disk. The new teams appear without a restart.
  EXPECT_EQ(tmux.Row(6), "BADGERS.DAT");
  EXPECT_EQ(tmux.Row(7), "NOMADS.DAT");
  EXPECT_EQ(tmux.CellAt(1, 7).DosColour(), kLightMagenta);
  // The name is typed in lower case throughout and still finds nomads.DAT, so case does not matter
  // when loading.
  Answer(tmux, "nomads.dat");
  ASSERT_TRUE(tmux.WaitForRow(9, "                       Current Team : Newtown Nomads"));

  // E: another team's file deleted after Y.
  tmux.SendText("e");
  ASSERT_TRUE(tmux.WaitForText("Name of File to Delete :"));
  EXPECT_EQ(tmux.Row(8), "OLDTEAM.DAT");
  Answer(tmux, "oldteam.dat");
  ASSERT_TRUE(tmux.WaitForText("Confirm deletion Y N"));
  // The confirmation is a typed line, so the y takes effect with Enter, unlike the single key that
  // confirms a reset.
  Answer(tmux, "y");
  ASSERT_TRUE(tmux.WaitForText("File successfully deleted"));
  tmux.SendText(" ");
  // The deleted team was not the loaded one, so the current team stays and no load is forced.
  ASSERT_TRUE(tmux.WaitForRow(9, "                       Current Team : Newtown Nomads"));
  EXPECT_FALSE(fs::exists(dir / "OLDTEAM.DAT"));
  EXPECT_TRUE(fs::exists(dir / "WICKET.DAT"));

  ASSERT_TRUE(QuitToDos(tmux));
  // Quitting saves the limit of 3 set at the start of the session, and the last setting changes
  // from a plain 0 to the exponent form.
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), "Your BBS Name\r\n3\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
  EXPECT_EQ(ReadText(dir / "SYSTEM.PVL"), "30\r\n30\r\n");
}

}  // namespace
