// A player's style, batting role and bowling type as the game stores and
// names them: the rules the screens, the tables and the squad check share.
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

// Blanks that fill a name to 25 columns and a style or bowling type to 11;
// none when the text is already that long.
std::string NamePad(std::string_view name);
std::string TypePad(std::string_view label);
