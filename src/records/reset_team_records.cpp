/*
 * Offers three resets of the team's records, each applied in memory as soon as its key is pressed.
 * The menu comes back after every key but Q, so several resets can share the one save that Q makes
 * on the way out.
 */
#include "records/reset_team_records.h"

#include "console/console.h"
#include "console/input.h"
#include "core/team/team_file.h"
#include "records/team_edits.h"
#include "screens/screen_parts.h"

namespace {

void DrawResetScreen() {
  ClrScr();
  WriteTitle("Partnerships and Performances");
  WriteLn();
  WriteLn("[R] Reset Record Partnerships For Team");
  WriteLn();
  WriteLn("[1] Reset Highest Individual Batting Statistics for Team");
  WriteLn();
  WriteLn("[2] Reset Best Individual Bowling Performance for Team");
  WriteLn();
  WriteLn("[Q] Quit");
  WriteLn();
}

void Report(std::string_view message) {
  TextColor(kWhite);
  PromptAt(24, message);
  // Without this wait the next pass would clear the screen before the message could be read.
  WaitAnyKey();
}

}  // namespace

void ResetTeamRecords(ScreenState& state) {
  if (!RequireTeamLoaded(state.team)) return;
  SquadArray& Squad = state.team.Squad;
  for (;;) {
    DrawResetScreen();
    switch (ReadMenuKey()) {
      case 'R':
        ResetPartnerships(Squad);
        Report("Partnerships Reset");
        break;
      case '1':
        // The team's bests are kept in record 1, so the batting and bowling resets get that record
        // alone.
        ClearTeamBestBatting(Squad[1]);
        Report("Highest Individual Batting Statistics for Team Reset");
        break;
      case '2':
        ClearTeamBestBowling(Squad[1]);
        Report("Best Individual Bowling Performance for Team Reset");
        break;
      case 'Q': ShowMergeReport(SaveLoadedTeam(state.team, state.files)); return;
      default: break;
    }
  }
}
