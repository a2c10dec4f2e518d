#include "create/add_player_slot.h"

#include "console/console.h"
#include "console/input.h"
#include "core/team_file.h"
#include "create/new_team.h"
#include "screens/screen_parts.h"

AddedSlot AddSlotToLoadedTeam() {
  AddedSlot result;
  const int n = Squad[1].SquadSize + 1;
  if (n > kMaxSquad) return result;
  // A fresh slot, not the figures of whichever player of another team was
  // last in this position in memory. Slot 1 also holds the team itself,
  // which a header-only team keeps.
  if (n == 1)
    BlankPlayerFields(Squad[1]);
  else
    ClearSlotForNewTeam(n);  // named "[Empty Slot]" by the blank record
  Squad[1].SquadSize = static_cast<std::int16_t>(n);
  SquadCount = n;
  result.added = true;
  result.slot = n;
  result.save = SaveAddedSlot(n);
  return result;
}

void AddPlayerSlot() {
  if (!RequireTeamLoaded()) return;
  ClrScr();
  WriteLn();
  WriteTitle("Adding New Player Slot");
  WriteLn();
  if (Squad[1].SquadSize < kMaxSquad) {
    WriteLn("New Player Slot added");
    WriteLn();
    WriteLn("Now use the Update utility to personalise the new player");
    WriteLn();
    WaitAnyKey();
    ShowMergeReport(AddSlotToLoadedTeam().save);
  } else {
    WriteLn("Can't add any more players");
    WriteLn();
    WriteLn("The squad already has the maximum of 16 players active within it");
    WriteLn("If you wish to add another player you will have to write over one");
    WriteLn("of the existing players");
    WaitAnyKey();
  }
}
