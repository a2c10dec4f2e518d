// SYSTEM.PVL: present only in championship mode. Two CR LF lines, the
// championship's length in days and the day it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/team/config.h"

struct ChampionshipFile {
  std::int16_t ChampionshipLength = 0;
  std::int16_t ChampionshipEndDay = 0;
};

// SYSTEM.PVL as a finished rewrite leaves it: two lines, the last ended.
bool IsWholeChampionshipText(std::string_view text);

// Read again while it is not whole (core/files/settled_text.h), then two whole
// numbers separated by blanks or line ends; missing ones read as 0, text
// that is not a number is run-time error 106.
ChampionshipFile ReadChampionshipFile();
// The same reading of the file's text; empty where the read would fail.
std::optional<ChampionshipFile> ParseChampionshipFile(std::string_view text);

// Writes the length with an end day counted from CurrentDay (16-bit
// arithmetic, as the game counts days).
void WriteChampionshipFile(std::int16_t length, std::int16_t currentDay);
