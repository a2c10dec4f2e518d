/*
 * Redraws the loaded team's values from Squad[1] before each key and changes them in place, one
 * answer at a time. The edits stay in memory until Q, where SaveLoadedTeam takes them all at once
 * and its outcome goes straight to ShowMergeReport. A key without a command just brings the same
 * screen back.
 */
#include "records/team_bbs_info.h"

#include <string>

#include "console/console.h"
#include "console/input.h"
#include "core/text/number_format.h"
#include "core/team/team_file.h"
#include "records/team_edits.h"
#include "screens/screen_parts.h"

namespace {

constexpr int kPromptRow = 11;

void DrawBbsInfo(const TeamRecord& team) {
  ClrScr();
  WriteTitle("BBS Related Information");
  WriteLn();
  WriteLn("[1] Managed by : " + team.Manager.String());
  WriteLn("[2] Games Left Today : " + FormatInt(team.GamesLeftToday));
  WriteLn("[3] Last Played : " + FormatInt(team.LastPlayed));
  WriteLn("[4] Never Delete Team : " + std::string(1, team.NeverDelete));
  WriteLn();
  Write("[Q] Quit");
}

void EnterManager(TeamRecord& team) {
  SetManager(team, AskTextAt(kPromptRow, "Enter new manager OR Blank for empty", 60));
}

// Any answer but Y or y stores 'N', a blank one included, so a flag that was 'Y' does not survive
// an empty answer.
void EnterNeverDelete(TeamRecord& team) {
  SetNeverDelete(team,
                 IsYes(AskTextAt(kPromptRow, "Type Y to never delete team, or N for normal ", 1)));
}

}  // namespace

void EditTeamBbsInfo(ScreenState& state) {
  if (!RequireTeamLoaded(state.team)) return;
  TeamRecord& team = state.team.Squad[1];
  for (;;) {
    DrawBbsInfo(team);
    switch (ReadMenuKey()) {
      case '1': EnterManager(team); break;
      case '2': team.GamesLeftToday = AskIntegerAt(kPromptRow, "How many games "); break;
      case '3': team.LastPlayed = AskIntegerAt(kPromptRow, "Last played on  "); break;
      case '4': EnterNeverDelete(team); break;
      case 'Q': ShowMergeReport(SaveLoadedTeam(state.team, state.files)); return;
      default: break;
    }
  }
}
