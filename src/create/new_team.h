// What full and quick team creation share: the new team file and the values
// a new team starts with.
#pragma once

#include <string>
#include <string_view>

#include "core/dos_files.h"

// The team file a creating command writes, and the base name it was made
// from (the first 8 characters typed).
struct NewTeamFile {
  DosFile file;
  std::string base;
};
// Draws the screen, reads the base name on the line it leaves open and
// creates base + ".DAT"; a name that cannot be created brings the screen back.
NewTeamFile AskNewTeamFile(void (*drawScreen)());

// The base name in upper case (a-z only) followed by ".MSG".
std::string MessageFileName(std::string_view base);

// Element i as all zero bytes, then a fresh player slot: a new team carries
// nothing of the team that was in memory before.
void ClearSlotForNewTeam(int i);

// The BBS values a new team starts with: no manager, never played, and safe
// from a complete reset.
void SetNewTeamBbsValues(int slot, std::string_view base);

// Element i as the next record of the file.
void AppendSlot(DosFile& file, int i);
