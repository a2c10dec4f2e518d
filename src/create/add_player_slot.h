// Main-menu key A: one more empty slot for the loaded team.
#pragma once

#include "screens/screen_state.h"

void AddPlayerSlot(ScreenState& state);
