// Main-menu key R: clears the team's record partnerships and best performances.
#pragma once

#include "screens/screen_state.h"

void ResetTeamRecords(ScreenState& state);
