// Numbers on screen: right-aligned in a field that widens when the value
// needs more room; with width 0 there are no leading blanks.
#pragma once

#include <string>

// Rounded to the given decimals, halves away from zero (12.5 shows as 13).
std::string FormatReal(double value, int width = 0, int decimals = 0);
std::string FormatInt(long value, int width = 0);
