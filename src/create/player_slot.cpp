#include "create/player_slot.h"

#include "create/team_creation.h"

AddedSlot AddSlotToLoadedTeam(TeamInMemory& team, FilesMemory& files) {
  SquadArray& Squad = team.Squad;
  AddedSlot result;
  const int n = Squad[1].SquadSize + 1;
  if (n > kMaxSquad) return result;
  // A fresh slot, not the figures of whichever player of another team was
  // last in this position in memory. Slot 1 also holds the team itself,
  // which a header-only team keeps.
  if (n == 1)
    BlankPlayerFields(Squad[1]);
  else
    Squad[n] = BlankRecord();  // named "[Empty Slot]"
  Squad[1].SquadSize = static_cast<std::int16_t>(n);
  team.SquadCount = n;
  result.added = true;
  result.slot = n;
  result.save = SaveAddedSlot(team, files, n);
  return result;
}
