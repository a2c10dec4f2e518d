/*
 * Phrases the player questions and leaves the asking and repeating to the shared prompt helpers.
 */
#include "screens/player_questions.h"

#include "screens/screen_parts.h"

std::uint8_t AskStyleAt(int row, std::string_view prompt) {
  // The test receives the byte after narrowing, so 0 and 5 are refused.
  return AskByteAt(row, prompt, [](std::uint8_t s) { return s >= 1 && s <= 4; });
}

std::string_view AskBattingRoleAt(int row) {
  return AskChoiceAt(
      row, "Enter Batting Role [1] Opener [2] Top Order [3] Mid Order [4] Tail End : ",
      kBattingRoles);
}

std::string_view AskBowlingTypeAt(int row) {
  // The array order must match the numbers in the prompt.
  return AskChoiceAt(row, "Enter Bowling Type [1] Spin [2] Medium [3] Fast : ", kBowlingTypes);
}

bool AskHighScoreNotOutAt(int row) {
  return IsYes(AskTextAt(row, "Was High Score Not Out [Y/N] : ", 1));
}
