// One more empty slot for the loaded team, without a screen: the work of A.
#pragma once

#include "core/team/team_file.h"

// What adding a slot did: nothing when the squad is full, else slot n added
// and written (records 1 and n only) with what the save found.
struct AddedSlot {
  bool added = false;
  int slot = 0;
  TeamSaveOutcome save;
};

// The work of the command, without a screen: the loaded team (which must be
// one) gets slot SquadSize + 1, up to 16.
AddedSlot AddSlotToLoadedTeam(TeamInMemory& team, FilesMemory& files);
