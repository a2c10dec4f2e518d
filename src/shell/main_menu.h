// The main menu loop and the whole run around it.
#pragma once

#include "screens/screen_state.h"

// Loads the current team, draws the menu, runs one command per key, until Q.
void MainMenuLoop(ScreenState& state);

// The screens of a run, from the splash and the team choice to the quit,
// sharing one state that starts from the settings read at start-up.
void RunUtility(FilesMemory& files, const BbsConfigValues& config);
