// Choosing the team file to work on: at start-up, with main-menu key L and
// after the complete reset.
#pragma once

void SelectTeamAtStart();
void LoadNewTeam();
// After the complete reset, when the loaded team may be gone: an empty entry
// is read again on the next row, without the prompt.
void SelectTeamAfterReset();
