// Main-menu key B: the loaded team's manager and game-day values.
#pragma once

#include "screens/screen_state.h"

void EditTeamBbsInfo(ScreenState& state);
