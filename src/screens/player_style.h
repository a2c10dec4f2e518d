// A player's style, batting role and bowling type as the screens name and
// ask for them: shared by creation, the editor and the tables, so the lists
// and their prompts are written once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// "Batsman", "Bowler", "W-Keeper", "All Rounder" for styles 1-4; empty for
// any other byte.
std::string_view StyleLabel(std::uint8_t style);

// Bowlers and all-rounders bowl; only a keeper has stumpings.
bool IsBowlingStyle(std::uint8_t style);
bool IsKeeperStyle(std::uint8_t style);

// The stored texts, in the order the prompts number them.
inline constexpr std::array<std::string_view, 4> kBattingRoles = {"Opener", "Top", "Mid", "Tail"};
inline constexpr std::array<std::string_view, 3> kBowlingTypes = {"Spin", "Medium", "Fast"};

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

// Blanks that fill a name to 25 columns and a style or bowling type to 11;
// none when the text is already that long.
std::string NamePad(std::string_view name);
std::string TypePad(std::string_view label);
