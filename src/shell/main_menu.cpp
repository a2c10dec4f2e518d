#include "shell/main_menu.h"

#include <string>

#include "admin/board_settings.h"
#include "console/console.h"
#include "console/input.h"
#include "core/team/team_file.h"
#include "create/add_player_slot.h"
#include "create/create_team.h"
#include "create/erase_team_file.h"
#include "create/quick_create.h"
#include "edit/update_screen.h"
#include "records/freshen_statistics.h"
#include "records/reset_team_records.h"
#include "records/team_bbs_info.h"
#include "screens/screen_parts.h"
#include "screens/team_choice.h"
#include "shell/quit.h"
#include "shell/splash.h"
#include "view/team_display.h"

namespace {

constexpr std::string_view kIndent = "                         ";

void DrawMenu() {
  ClrScr();
  TextColor(kWhite);
  WriteLn();
  WriteLn();
  WriteLn("                           Stumpshire");
  WriteLn("                  One Day International Cricket Simulator");
  WriteLn();
  WriteTitle("Team Maintanence Utility", 24);
  WriteLn();
  // A file that is not a team has no club name to show, whatever it holds.
  const std::string club = TeamLoaded() ? Squad[1].ClubName.String() : std::string();
  WriteLn("                       Current Team : " + club);
  WriteLn();
  TextColor(kLightMagenta);
  WriteLn(std::string(kIndent) + "[S] Setup BBS Configuration");
  TextColor(kWhite);
  WriteLn();
  for (const char* line :
       {"[L] Load New Team", "[D] Display Team Data", "[B] Team BBS Information",
        "[C] Create New Team", "[U] Update Current Team", "[R] Reset Team Records",
        "[F] Freshen Team Statistics", "[E] Erase A Team File", "[A] Add New Player",
        "[K] Kwik Team Create"})
    WriteLn(std::string(kIndent) + line);
  WriteLn();
  WriteLn(std::string(kIndent) + "[Q] Quit To Dos");
}

}  // namespace

void MainMenuLoop() {
  for (;;) {
    LoadTeam();
    DrawMenu();
    switch (ReadMenuKey()) {
      case 'S': EditBoardSettings(); break;
      case 'B': EditTeamBbsInfo(); break;
      case 'R': ResetTeamRecords(); break;
      case 'F': FreshenTeamStatistics(); break;
      case 'K': QuickCreateTeam(); break;
      case 'A': AddPlayerSlot(); break;
      case 'E': EraseTeamFile(); break;
      case 'L': LoadNewTeam(); break;
      case 'D': DisplayTeam(); break;
      case 'C': CreateNewTeam(); break;
      case 'U': UpdateTeamScreen(); break;
      case 'Q': QuitUtility(); return;
      default: break;  // no command: the menu is drawn again
    }
  }
}

void RunUtility() {
  ShowSplash();
  SelectTeamAtStart();
  MainMenuLoop();
}
