// Choosing a team file: the "Teams On Disk" listing shown before every
// prompt for a team file name, and the prompt itself, at start-up, with
// main-menu keys L and E, and after the complete reset.
#pragma once

// Every team file of the directory, listed under its title.
void ShowTeamsOnDisk();

void SelectTeamAtStart();
void LoadNewTeam();
// After the complete reset, when the loaded team may be gone: an empty entry
// is read again on the next row, without the prompt.
void SelectTeamAfterReset();
