/*
 * Names and classifies the style byte, asks the player questions and supplies the padding that
 * lines up table columns.
 */
#include "screens/player_style.h"

#include "screens/screen_parts.h"

std::string_view StyleLabel(std::uint8_t style) {
  switch (style) {
    case 1: return "Batsman";
    case 2: return "Bowler";
    case 3: return "W-Keeper";
    case 4: return "All Rounder";
    // An unset style gives an empty label, which TypePad then fills with 11 blanks, so the column
    // keeps its width.
    default: return {};
  }
}

bool IsBowlingStyle(std::uint8_t style) { return style == 2 || style == 4; }
bool IsKeeperStyle(std::uint8_t style) { return style == 3; }

std::uint8_t AskStyleAt(int row, std::string_view prompt) {
  return AskByteAt(row, prompt, [](std::uint8_t s) { return s >= 1 && s <= 4; });
}

std::string_view AskBattingRoleAt(int row) {
  // Returns the stored text, so choice 2 gives Top, not the prompt's Top Order.
  return AskChoiceAt(
      row, "Enter Batting Role [1] Opener [2] Top Order [3] Mid Order [4] Tail End : ",
      kBattingRoles);
}

std::string_view AskBowlingTypeAt(int row) {
  return AskChoiceAt(row, "Enter Bowling Type [1] Spin [2] Medium [3] Fast : ", kBowlingTypes);
}

bool AskHighScoreNotOutAt(int row) {
  return IsYes(AskTextAt(row, "Was High Score Not Out [Y/N] : ", 1));
}

namespace {
std::string Pad(std::string_view text, std::size_t width) {
  // The size test must come before the subtraction, which is unsigned and would wrap for a longer
  // text. Bowler in 11 columns gets 5 blanks.
  return text.size() >= width ? std::string() : std::string(width - text.size(), ' ');
}
}  // namespace

std::string NamePad(std::string_view name) { return Pad(name, 25); }
std::string TypePad(std::string_view label) { return Pad(label, 11); }
