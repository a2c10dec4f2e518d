// What the settings screen writes, without the screen: the CONFIG.PVL values
// in memory (saved at the quit) and the game length, written at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/team/config.h"

// The board's name keeps its first 255 characters.
void SetBbsName(BbsConfigValues& config, std::string_view name);
// A whole number as typed; the 16-bit fields keep its low 16 bits.
void SetMaxGamesPerDay(BbsConfigValues& config, std::int32_t games);
void SetGracePeriod(BbsConfigValues& config, std::int32_t days);

// Championship mode: SYSTEM.PVL with the length and the end day counted
// from the current day (CurrentDayNow); also a new length within that mode.
void SetChampionshipMode(std::int16_t lengthDays, const BbsConfigValues& config,
                         const FilesMemory& files);
// Normal mode: SYSTEM.PVL, known to exist, deleted; one that cannot be is
// the run-time error report.
void SetNormalMode();
