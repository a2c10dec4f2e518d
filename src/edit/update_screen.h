// Main-menu key U: the squad list, club name and season, and the way into the player editor.
#pragma once

#include "screens/screen_state.h"

void UpdateTeamScreen(ScreenState& state);
