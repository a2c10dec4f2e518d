/*
 * Setters for the name and the two daily numbers change only the config passed in; the two mode
 * functions act on the championship file, whose presence marks the mode.
 */
#include "admin/board_values.h"

#include "admin/championship_file.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"

namespace {
constexpr std::size_t kBbsNameCapacity = 255;
}

void SetBbsName(BbsConfigValues& config, std::string_view name) {
  config.BbsName = std::string(name.substr(0, kBbsNameCapacity));
}

// Typing 70000 stores 4464, since 70000 - 65536 = 4464.
void SetMaxGamesPerDay(BbsConfigValues& config, std::int32_t games) {
  config.MaxGamesPerDay = LowWord(games);
}

void SetGracePeriod(BbsConfigValues& config, std::int32_t days) {
  config.GracePeriod = LowWord(days);
}

void SetChampionshipMode(std::int16_t lengthDays, const BbsConfigValues& config,
                         const FilesMemory& files) {
  WriteChampionshipFile(lengthDays, CurrentDayNow(config, files));
}

void SetNormalMode() { DeleteOrFail(kChampionshipFileName); }
