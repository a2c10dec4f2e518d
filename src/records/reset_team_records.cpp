#include "records/reset_team_records.h"

#include "console/console.h"
#include "console/input.h"
#include "core/team_file.h"
#include "records/screen_parts.h"

using records::WriteTitle;

namespace {

// The partnership slots live in the first ten records, one per wicket, even
// when the squad is shorter than that.
constexpr int kPartnershipSlots = 10;

void DrawResetScreen() {
  ClrScr();
  WriteTitle("Partnerships and Performances");
  WriteLn("[R] Reset Record Partnerships For Team");
  WriteLn();
  WriteLn("[1] Reset Highest Individual Batting Statistics for Team");
  WriteLn();
  WriteLn("[2] Reset Best Individual Bowling Performance for Team");
  WriteLn();
  WriteLn("[Q] Quit");
}

void ClearPartnerships() {
  for (int i = 1; i <= kPartnershipSlots; ++i) {
    TeamRecord& slot = Squad[i];
    slot.PartnerValueA = 0;
    slot.PartnerValueB = 0;
    slot.PartnerTextA = "";
    slot.PartnerTextB = "";
    slot.PartnerMark = ' ';
  }
}

void ClearBestBatting() {
  TeamRecord& team = Squad[1];
  team.TeamBestBatTextA = "";
  team.TeamBestBatValueA = 0.0;
  team.TeamBestBatMark = ' ';
  team.TeamBestBatValueB = 0.0;
  team.TeamBestBatTextB = "";
  team.TeamBestBatTextC = "";
}

void ClearBestBowling() {
  TeamRecord& team = Squad[1];
  team.TeamBestBowlTextA = "";
  team.TeamBestBowlValueA = 0.0;
  team.TeamBestBowlValueB = 0.0;
  team.TeamBestBowlTextB = "";
  team.TeamBestBowlTextC = "";
}

void Report(std::string_view message) {
  TextColor(kWhite);
  PromptAt(24, message);
  WaitAnyKey();
}

}  // namespace

void ResetTeamRecords() {
  if (!RequireTeamLoaded()) return;
  for (;;) {
    DrawResetScreen();
    switch (ReadMenuKey()) {
      case 'R':
        ClearPartnerships();
        Report("Partnerships Reset");
        break;
      case '1':
        ClearBestBatting();
        Report("Highest Individual Batting Statistics for Team Reset");
        break;
      case '2':
        ClearBestBowling();
        Report("Best Individual Bowling Performance for Team Reset");
        break;
      case 'Q': SaveTeam(SquadCount); return;
      default: break;
    }
  }
}
