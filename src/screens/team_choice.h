// Choosing a team file: the "Teams On Disk" listing shown before every
// prompt for a team file name, and the prompt itself, at start-up, with
// main-menu keys L and E, and after the complete reset.
#pragma once

#include "core/team/team_file.h"

// Every team file of the directory, listed under its title.
void ShowTeamsOnDisk();

// Each sets the team's TeamFileName to the name chosen.
void SelectTeamAtStart(TeamInMemory& team);
void LoadNewTeam(TeamInMemory& team);
// After the complete reset, when the loaded team may be gone: an empty entry
// is read again on the next row, without the prompt.
void SelectTeamAfterReset(TeamInMemory& team);
