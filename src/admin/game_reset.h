// Settings key R: puts the whole game back to its starting state.
#pragma once

#include "screens/screen_state.h"

#include <string>
#include <string_view>
#include <vector>

// Asks first; returns the upper-cased answer key, which the settings menu
// goes on to test as a menu key.
int ResetWholeGame(ScreenState& state);

// The completion screen's line naming the files left alone, cut after the
// last whole name that fits in 79 columns with ", ..." behind it; empty when
// there are none.
std::string LeftAloneLine(const std::vector<std::string>& names);
