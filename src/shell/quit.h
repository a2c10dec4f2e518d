// Main-menu key Q: saves the settings and says goodbye.
#pragma once

#include "screens/screen_state.h"

void QuitUtility(ScreenState& state);
