#include "create/player_slot.h"

#include "create/team_creation.h"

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
