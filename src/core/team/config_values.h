// The board's settings as values: what CONFIG.PVL holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/record/team_record.h"

struct BbsConfigValues {
  std::string BbsName = "Your BBS Name";  // at most 255 characters
  std::int16_t MaxGamesPerDay = 0;
  std::int16_t GracePeriod = 0;
  std::int16_t CurrentDay = 0;
  Real6 CarriedValue;  // read at start-up, written back unchanged
};

// CONFIG.PVL at quit: each value this run set, the rest as the file holds
// them now (the game moves CurrentDay on meanwhile).
struct ConfigValuesSet {
  std::optional<std::string> BbsName;
  std::optional<std::int16_t> MaxGamesPerDay;
  std::optional<std::int16_t> GracePeriod;
  std::optional<std::int16_t> CurrentDay;
  std::optional<Real6> CarriedValue;
};
BbsConfigValues MergeConfig(const BbsConfigValues& onDisk, const ConfigValuesSet& set);
