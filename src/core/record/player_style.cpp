/*
 * Turns a style byte into its label and its bowling or keeping rule, and makes the blanks that
 * follow a text in a column.
 */
#include "core/record/player_style.h"

std::string_view StyleLabel(std::uint8_t style) {
  switch (style) {
    case 1: return "Batsman";
    case 2: return "Bowler";
    case 3: return "W-Keeper";
    case 4: return "All Rounder";
    default: return {};
  }
}

bool IsBowlingStyle(std::uint8_t style) { return style == 2 || style == 4; }
bool IsKeeperStyle(std::uint8_t style) { return style == 3; }

namespace {
// Returns the blanks alone: "Bowler" at width 11 gives 5. Testing the length first keeps the
// unsigned subtraction from wrapping.
std::string Pad(std::string_view text, std::size_t width) {
  return text.size() >= width ? std::string() : std::string(width - text.size(), ' ');
}
}  // namespace

std::string NamePad(std::string_view name) { return Pad(name, 25); }
std::string TypePad(std::string_view label) { return Pad(label, 11); }
