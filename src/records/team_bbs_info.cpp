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

void DrawBbsInfo() {
  const TeamRecord& team = Squad[1];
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

void EnterManager() {
  SetManager(Squad[1], AskTextAt(kPromptRow, "Enter new manager OR Blank for empty", 60));
}

void EnterNeverDelete() {
  SetNeverDelete(Squad[1],
                 IsYes(AskTextAt(kPromptRow, "Type Y to never delete team, or N for normal ", 1)));
}

}  // namespace

void EditTeamBbsInfo() {
  if (!RequireTeamLoaded()) return;
  for (;;) {
    DrawBbsInfo();
    switch (ReadMenuKey()) {
      case '1': EnterManager(); break;
      case '2': Squad[1].GamesLeftToday = AskIntegerAt(kPromptRow, "How many games "); break;
      case '3': Squad[1].LastPlayed = AskIntegerAt(kPromptRow, "Last played on  "); break;
      case '4': EnterNeverDelete(); break;
      case 'Q': ShowMergeReport(SaveLoadedTeam()); return;
      default: break;
    }
  }
}
