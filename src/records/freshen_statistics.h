// Main-menu key F: the team's own history figures.
#pragma once

#include "screens/screen_state.h"

void FreshenTeamStatistics(ScreenState& state);
