#include "create/create_team.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/input.h"
#include "core/team_file.h"
#include "create/new_team.h"
#include "screens/player_style.h"
#include "screens/screen_parts.h"
#include "view/squad_check.h"

namespace {

constexpr int kSquadSizeRow = 6;
constexpr int kPlayerRow = 8;

void DrawFileNameScreen() {
  ClrScr();
  WriteTitle("Create New Team");
  WriteLn();
  WriteLn("Enter Filename Under Which New Team Will Be Saved");
}

// Each history prompt starts the line after the last answer.
double AskHistoryReal(std::string_view prompt) { return AskRealAt(WhereY(), prompt); }
std::int16_t AskHistoryWhole(std::string_view prompt) { return AskIntegerAt(WhereY(), prompt); }

struct ClubText {
  std::string club;
  std::string season;
};

ClubText EnterTeamHistory() {
  TeamRecord& team = Squad[1];
  ClrScr();
  WriteTitle("Create New Team");
  WriteLn();
  ClubText text;
  text.club = AskTextAt(WhereY(), "Name of Club: ", 30);
  text.season = AskTextAt(WhereY(), "Year/Season: ", 30);
  team.TeamGamesPlayed = AskHistoryReal("Matches Played: ");
  team.GamesWon = AskHistoryWhole("Total Games Won: ");
  team.GamesLost = AskHistoryWhole("Total Games Lost: ");
  team.GamesTied = AskHistoryWhole("Total Games Tied: ");
  team.TeamLowTotal = AskHistoryReal("Lowest Team Score:  (Runs) ");
  team.TeamLowWickets = AskHistoryReal("                    (Wickets) ");
  team.TeamHighTotal = AskHistoryReal("Highest Team Score: (Runs) ");
  team.TeamHighWickets = AskHistoryReal("                    (Wickets) ");
  team.TimesBattedFirst = AskHistoryWhole("Total Times Batted First : ");
  team.TimesWonBattingFirst = AskHistoryWhole("Total Times Won Batting First: ");
  team.TimesBattedSecond = AskHistoryReal("Total Times Batted Second : ");
  team.TimesWonBattingSecond = AskHistoryWhole("Total Times Won Batting Second: ");
  WriteLn();
  WriteLn("Team History Complete - Press ANY key");
  WaitAnyKey();
  return text;
}

int EnterSquadSize() {
  ClrScr();
  WriteTitle("Create New Players");
  WriteLn();
  return AskIntegerAt(kSquadSizeRow, "How many in squad? [Minimum 12, Maximum 16]: ",
                      [](std::int16_t n) { return n >= 12 && n <= 16; });
}

void EnterPlayer(int p) {
  TeamRecord& player = Squad[p];
  player.PlayerName = AskTextAt(kPlayerRow, "Enter name " + std::to_string(p) + " : ", 25);
  player.GamesPlayed = AskIntegerAt(kPlayerRow, "Enter Total Games Played : ");
  player.Style = AskStyleAt(
      kPlayerRow, "Enter style, [1] Batsman [2] Bowler [3] W-Keeper [4] All Rounder: ");
  player.BattingRole = AskBattingRoleAt(kPlayerRow);
  ClearRow(kPlayerRow);
  if (IsBowlingStyle(player.Style)) EnterBowlingFigures(p, kPlayerRow);

  player.AtBats = AskRealAt(kPlayerRow, "Enter Total At Bats : ");
  player.NotOuts = AskRealAt(kPlayerRow, "Enter Total Not Outs: ");
  player.TotalRuns = AskRealAt(kPlayerRow, "Enter Total Runs : ");
  RecomputeBatting(p);
  player.StrikeRate = AskRealAt(kPlayerRow, "Enter Strike Rate : ");
  RecomputeBatting(p);
  player.HighScore = AskRealAt(kPlayerRow, "Enter Highest Score : ");
  player.HighScoreLocation = AskTextAt(kPlayerRow, "Where Highest Score Was Set : ", 70);
  player.HighScoreAgainst = AskTextAt(kPlayerRow, "Opposition When Highest Score Set : ", 30);
  player.HighScoreNotOut = ' ';
  if (player.NotOuts > 0) {
    const std::string answer = AskTextAt(kPlayerRow, "Was High Score Not Out [Y/N] : ", 1);
    if (IsYes(answer)) player.HighScoreNotOut = '*';
    ClearRow(kPlayerRow);
  }
  player.Fifties = AskIntegerAt(kPlayerRow, "How Many 50's : ");
  player.Hundreds = AskIntegerAt(kPlayerRow, "How Many 100's : ");
  player.Catches = AskIntegerAt(kPlayerRow, "Career Catches : ");
  if (IsKeeperStyle(player.Style)) player.Stumpings = AskIntegerAt(kPlayerRow, "Career Stumpings : ");
}

void ShowClosingScreen() {
  ClrScr();
  WriteLn();
  WriteTitle("Team Creation Complete");
  WriteLn();
  WriteLn("You must now load this team to be able to work upon it");
  WriteLn();
  PressAnyKey();
}

}  // namespace

void EnterBowlingFigures(int slot, int row) {
  TeamRecord& player = Squad[slot];
  player.BowlingType = AskBowlingTypeAt(row);
  player.OversBowled = AskRealAt(row, "Enter Overs Bowled : ");
  player.WicketsTaken = AskRealAt(row, "Enter Wickets Taken : ");
  player.RunsConceded = AskRealAt(row, "Enter Runs Conceeded : ");
  RecomputeBowling(slot);
  player.BestBowlRuns = AskRealAt(row, "Enter Best Bowl - Runs : ");
  player.BestBowlWickets = AskRealAt(row, "Enter Best Bowl - Wickets : ");
  player.BestBowlLocation = AskTextAt(row, "Location Of Best Bowl : ", 70);
  player.BestBowlAgainst = AskTextAt(row, "Best Bowl Against : ", 30);
  player.FiveWicketBags = AskIntegerAt(row, "Five Wicket Bags : ");
  ClearRow(row);
}

void CreateNewTeam() {
  for (int i = 1; i <= kMaxSquad; ++i) ClearSlotForNewTeam(i);
  {
    NewTeamFile created = AskNewTeamFile(&DrawFileNameScreen);
    // The new team starts as a vacant one rather than with the BBS values of
    // the team that happened to be in memory.
    SetNewTeamBbsValues(1, created.base);
    const ClubText text = EnterTeamHistory();
    const int n = EnterSquadSize();
    SquadCount = n;
    Squad[1].ClubName = text.club;
    Squad[1].Season = text.season;
    Squad[1].SquadSize = static_cast<std::int16_t>(n);
    for (int p = 1; p <= n; ++p) {
      EnterPlayer(p);
      AppendSlot(created.file, p);
    }
    FinishDosFile(created.file);
  }
  CheckSquadComposition();
  ShowClosingScreen();
}
