/*
 * Asks for a new team on screen and hands it to the team writer. CreateNewTeam settles the file
 * first, then takes the history, the squad size and each player in turn, filling a squad of its
 * own and adding every record to the writer as soon as its player is complete. Each Enter function
 * only gathers answers into a plain struct; the SetNew functions carry them into the records. The
 * team is not loaded afterwards, as the closing screen tells the user.
 */
#include "create/create_team.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/input.h"
#include "core/record/player_style.h"
#include "core/team/team_file.h"
#include "create/new_team.h"
#include "screens/player_questions.h"
#include "screens/screen_parts.h"
#include "view/squad_check.h"

namespace {

constexpr int kSquadSizeRow = 6;
// The player questions, bowling figures included, share this one row, each taking the place of the
// one before.
constexpr int kPlayerRow = 8;

// Passed to AskNewTeamFile as a function, so that the file name prompt can have its screen drawn.
void DrawFileNameScreen() {
  ClrScr();
  WriteTitle("Create New Team");
  WriteLn();
  WriteLn("Enter Filename Under Which New Team Will Be Saved");
}

// Each history prompt starts the line after the last answer.
double AskHistoryReal(std::string_view prompt) { return AskRealAt(WhereY(), prompt); }
std::int16_t AskHistoryWhole(std::string_view prompt) { return AskIntegerAt(WhereY(), prompt); }

// The answers are asked in this order on successive lines, so moving a line here moves the
// question on screen.
NewTeamHistory EnterTeamHistory() {
  ClrScr();
  WriteTitle("Create New Team");
  WriteLn();
  NewTeamHistory h;
  h.club = AskTextAt(WhereY(), "Name of Club: ", 30);
  h.season = AskTextAt(WhereY(), "Year/Season: ", 30);
  h.matchesPlayed = AskHistoryReal("Matches Played: ");
  h.won = AskHistoryWhole("Total Games Won: ");
  h.lost = AskHistoryWhole("Total Games Lost: ");
  h.tied = AskHistoryWhole("Total Games Tied: ");
  h.lowTotal = AskHistoryReal("Lowest Team Score:  (Runs) ");
  h.lowWickets = AskHistoryReal("                    (Wickets) ");
  h.highTotal = AskHistoryReal("Highest Team Score: (Runs) ");
  h.highWickets = AskHistoryReal("                    (Wickets) ");
  h.battedFirst = AskHistoryWhole("Total Times Batted First : ");
  h.wonBattingFirst = AskHistoryWhole("Total Times Won Batting First: ");
  h.battedSecond = AskHistoryReal("Total Times Batted Second : ");
  h.wonBattingSecond = AskHistoryWhole("Total Times Won Batting Second: ");
  WriteLn();
  WriteLn("Team History Complete - Press ANY key");
  WaitAnyKey();
  return h;
}

int EnterSquadSize() {
  ClrScr();
  WriteTitle("Create New Players");
  WriteLn();
  // The check lets only 12 to 16 through, so the loop over players in CreateNewTeam stays within
  // that range.
  return AskIntegerAt(kSquadSizeRow, "How many in squad? [Minimum 12, Maximum 16]: ",
                      [](std::int16_t n) { return n >= 12 && n <= 16; });
}

NewPlayer EnterPlayer(int p) {
  constexpr int row = kPlayerRow;
  NewPlayer player;
  player.name = AskTextAt(row, "Enter name " + std::to_string(p) + " : ", 25);
  player.gamesPlayed = AskIntegerAt(row, kGamesPlayedPrompt);
  player.style =
      AskStyleAt(row, "Enter style, [1] Batsman [2] Bowler [3] W-Keeper [4] All Rounder: ");
  player.battingRole = AskBattingRoleAt(row);
  ClearRow(row);
  // Only bowling styles are asked for these; for others player.bowling stays as NewPlayer starts
  // it.
  if (IsBowlingStyle(player.style)) player.bowling = EnterBowlingFigures(row);

  player.atBats = AskRealAt(row, kAtBatsPrompt);
  player.notOuts = AskRealAt(row, kNotOutsPrompt);
  player.totalRuns = AskRealAt(row, kTotalRunsPrompt);
  player.strikeRate = AskRealAt(row, kStrikeRatePrompt);
  player.highScore = AskRealAt(row, kHighScorePrompt);
  player.highScoreLocation = AskTextAt(row, "Where Highest Score Was Set : ", 70);
  player.highScoreAgainst = AskTextAt(row, "Opposition When Highest Score Set : ", 30);
  // The stored value as the check reads it, not the real typed.
  if (Real6::From(player.notOuts) > 0) {
    player.highScoreNotOut = AskHighScoreNotOutAt(row);
    ClearRow(row);
  }
  player.fifties = AskIntegerAt(row, "How Many 50's : ");
  player.hundreds = AskIntegerAt(row, "How Many 100's : ");
  player.catches = AskIntegerAt(row, "Career Catches : ");
  // Asked of keepers only, so the style must be known before this point.
  if (IsKeeperStyle(player.style)) player.stumpings = AskIntegerAt(row, "Career Stumpings : ");
  return player;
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

// All questions use the given row, which is cleared at the end so the caller's next prompt starts
// on an empty one.
NewBowling EnterBowlingFigures(int row) {
  NewBowling b;
  b.type = AskBowlingTypeAt(row);
  b.overs = AskRealAt(row, kOversPrompt);
  b.wickets = AskRealAt(row, kWicketsPrompt);
  b.runsConceded = AskRealAt(row, kRunsConcededPrompt);
  b.bestRuns = AskRealAt(row, kBestRunsPrompt);
  b.bestWickets = AskRealAt(row, kBestWicketsPrompt);
  b.bestLocation = AskTextAt(row, "Location Of Best Bowl : ", 70);
  b.bestAgainst = AskTextAt(row, "Best Bowl Against : ", 30);
  b.fiveWicketBags = AskIntegerAt(row, "Five Wicket Bags : ");
  ClearRow(row);
  return b;
}

void CreateNewTeam() {
  // A local squad that hides any global of the same name, so a team already loaded is not
  // overwritten while this one is typed in.
  SquadArray Squad = NewTeamSquad();
  {
    // The inner block ends the writer's life before the squad check and the closing screen appear.
    NewTeamWriter writer = AskNewTeamFile(&DrawFileNameScreen, NewFileWrite::RecordByRecord);
    // The new team starts as a vacant one rather than with the BBS values of
    // the team that happened to be in memory.
    SetNewTeamBbsValues(Squad[1], writer.Base());
    const NewTeamHistory history = EnterTeamHistory();
    const int n = EnterSquadSize();
    // Must come before the loop: the first pass adds record 1 to the writer, and that record
    // carries the history, the slot count and the BBS values.
    SetNewTeamHistory(Squad[1], history, n);
    for (int p = 1; p <= n; ++p) {
      // For p = 1 the player goes into the same record as the team-wide fields set above.
      SetNewPlayer(Squad[p], EnterPlayer(p));
      writer.AddRecord(Squad[p]);
    }
    // Called once all n records are added, and still inside the block where the writer exists.
    writer.Finish();
  }
  CheckSquadComposition(Squad);
  ShowClosingScreen();
}
