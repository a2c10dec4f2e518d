/*
 * Adds one slot to the loaded team after a key press and shows what the save had to merge, or
 * explains that the squad is full.
 */
#include "create/add_player_slot.h"

#include "console/console.h"
#include "console/input.h"
#include "core/team/team_file.h"
#include "create/player_slot.h"
#include "screens/screen_parts.h"

void AddPlayerSlot(ScreenState& state) {
  if (!RequireTeamLoaded(state.team)) return;
  ClrScr();
  WriteLn();
  WriteTitle("Adding New Player Slot");
  WriteLn();
  // The slot count in record 1 decides. At the maximum, nothing is added or saved.
  if (state.team.Squad[1].SquadSize < kMaxSquad) {
    WriteLn("New Player Slot added");
    WriteLn();
    WriteLn("Now use the Update utility to personalise the new player");
    WriteLn();
    WaitAnyKey();
    ShowMergeReport(AddSlotToLoadedTeam(state.team, state.files).save);
  } else {
    WriteLn("Can't add any more players");
    WriteLn();
    WriteLn("The squad already has the maximum of 16 players active within it");
    WriteLn("If you wish to add another player you will have to write over one");
    WriteLn("of the existing players");
    WaitAnyKey();
  }
}
