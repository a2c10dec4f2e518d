// The questions that ask for a player's style, batting role, bowling type
// and career figures: shared by creation and the editor, so the prompts are
// written once.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/record/player_style.h"

// Asked at column 1 of the row until the entry is one of the choices. The
// style's range test applies to the byte actually stored, so 257 is style 1.
std::uint8_t AskStyleAt(int row, std::string_view prompt);
std::string_view AskBattingRoleAt(int row);
std::string_view AskBowlingTypeAt(int row);

// The questions creation and the editor share, word for word.
inline constexpr std::string_view kGamesPlayedPrompt = "Enter Total Games Played : ";
inline constexpr std::string_view kAtBatsPrompt = "Enter Total At Bats : ";
inline constexpr std::string_view kNotOutsPrompt = "Enter Total Not Outs: ";
inline constexpr std::string_view kTotalRunsPrompt = "Enter Total Runs : ";
inline constexpr std::string_view kStrikeRatePrompt = "Enter Strike Rate : ";
inline constexpr std::string_view kHighScorePrompt = "Enter Highest Score : ";
inline constexpr std::string_view kOversPrompt = "Enter Overs Bowled : ";
inline constexpr std::string_view kWicketsPrompt = "Enter Wickets Taken : ";
inline constexpr std::string_view kRunsConcededPrompt = "Enter Runs Conceeded : ";
inline constexpr std::string_view kBestRunsPrompt = "Enter Best Bowl - Runs : ";
inline constexpr std::string_view kBestWicketsPrompt = "Enter Best Bowl - Wickets : ";

// "Was High Score Not Out [Y/N] : " at column 1 of the row; true for Y or y.
bool AskHighScoreNotOutAt(int row);
