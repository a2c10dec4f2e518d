/*
 * Runs the utility from splash to quit around one ScreenState. Each pass of the loop loads the
 * team named by TeamFileName, draws the menu and hands the state to the chosen command. Commands
 * therefore pass results on in two ways: through the state, as with a newly chosen file name, or
 * through the files that the next load reads.
 */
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

void DrawMenu(const TeamInMemory& team) {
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
  const std::string club = TeamLoaded(team) ? team.Squad[1].ClubName.String() : std::string();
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

// The load comes before every draw, so a command that edits the team has to save before it
// returns; what it leaves only in Squad is replaced by the next load. It also lets L do no more
// than set the file name, as the next pass brings that team in.
void MainMenuLoop(ScreenState& state) {
  for (;;) {
    LoadTeam(state.team, state.files);
    DrawMenu(state.team);
    switch (ReadMenuKey()) {
      case 'S': EditBoardSettings(state); break;
      case 'B': EditTeamBbsInfo(state); break;
      case 'R': ResetTeamRecords(state); break;
      case 'F': FreshenTeamStatistics(state); break;
      case 'K': QuickCreateTeam(); break;
      case 'A': AddPlayerSlot(state); break;
      case 'E': EraseTeamFile(state.team.TeamFileName); break;
      case 'L': LoadNewTeam(state.team); break;
      case 'D': DisplayTeam(state); break;
      case 'C': CreateNewTeam(); break;
      case 'U': UpdateTeamScreen(state); break;
      // Returns rather than breaks, since a break would leave only the switch and draw the menu
      // again.
      case 'Q': QuitUtility(state); return;
      default: break;  // no command: the menu is drawn again
    }
  }
}

void RunUtility(FilesMemory& files, const BbsConfigValues& config) {
  // The state refers to the caller's files, which must outlive this call, but holds its own copy
  // of the settings, so edits to them do not touch config.
  ScreenState state{files, config, {}};
  ShowSplash();
  // Has to precede the loop, whose first step already loads by TeamFileName.
  SelectTeamAtStart(state.team);
  MainMenuLoop(state);
}
