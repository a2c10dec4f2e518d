// Screen names of the player styles and the blank runs that line the
// squad tables up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "Batsman", "Bowler", "W-Keeper", "All Rounder" for styles 1-4; empty for
// any other byte.
std::string_view StyleLabel(std::uint8_t style);

// Blanks that fill a name to 25 columns and a style or bowling type to 11;
// none when the text is already that long.
std::string NamePad(std::string_view name);
std::string TypePad(std::string_view label);
