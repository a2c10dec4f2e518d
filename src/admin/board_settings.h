// Main-menu key S: the board settings, the game length and the way to the
// complete reset.
#pragma once

#include "screens/screen_state.h"

void EditBoardSettings(ScreenState& state);

// The game length screen (settings key 4). Returns the last key read there,
// which the settings menu goes on to test (a Q leaves it too).
int EditGameLength(const ScreenState& state);
