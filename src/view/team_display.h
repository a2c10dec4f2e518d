// Main-menu key D: the batting and bowling tables of the loaded team.
#pragma once

#include "screens/screen_state.h"

// Reads the team file twice and never writes it; leaves Squad sorted for the
// bowling table, which the menu's reload puts right.
void DisplayTeam(ScreenState& state);
