// config and length: CONFIG.PVL's values and the game length of the
// settings screen. Without options they only read, through any pending
// journal; with options they write as the screen and its quit do.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "admin/board_values.h"
#include "admin/championship_file.h"
#include "cli/command_line.h"
#include "cli/command_options.h"
#include "cli/commands.h"
#include "core/config.h"
#include "core/cp437.h"
#include "core/dos_files.h"
#include "core/journal.h"
#include "core/runtime_error.h"

namespace {

struct ConfigOptions {
  std::optional<std::string> bbsName;  // code page 437
  std::optional<std::int16_t> maxGames;
  std::optional<std::int16_t> graceDays;
  std::shared_ptr<double> wait;
  bool Any() const { return bbsName || maxGames || graceDays; }
};

void PrintConfig(const BbsConfigValues& values) {
  std::printf("BbsName: %s\n", Cp437ToUtf8(values.BbsName).c_str());
  std::printf("MaxGamesPerDay: %d\n", values.MaxGamesPerDay);
  std::printf("GracePeriod: %d\n", values.GracePeriod);
  std::printf("CurrentDay: %d\n", values.CurrentDay);
  std::printf("CarriedValue: %s\n", FormatExponentReal(values.CarriedValue.Value()).c_str());
}

int RunConfig(const ConfigOptions& options) {
  if (!options.Any()) {
    PrintConfig(PeekConfig());
    return kExitOk;
  }
  const GameDirectory directory = OpenForWriting(*options.wait);
  if (options.bbsName) SetBbsName(BbsConfig, *options.bbsName);
  if (options.maxGames) SetMaxGamesPerDay(BbsConfig, *options.maxGames);
  if (options.graceDays) SetGracePeriod(BbsConfig, *options.graceDays);
  SaveConfig();
  PrintConfig(BbsConfig);
  return kExitOk;
}

struct LengthOptions {
  bool normal = false;
  std::optional<std::int16_t> championshipDays;
  std::shared_ptr<double> wait;
};

// SYSTEM.PVL as the game will read it; empty in normal mode.
std::optional<ChampionshipFile> ChampionshipNow() {
  if (!FileExists(kChampionshipFileName)) return std::nullopt;
  const std::vector<std::uint8_t> bytes = ReadThroughJournal(kChampionshipFileName);
  const std::optional<ChampionshipFile> file =
      ParseChampionshipFile({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (!file) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kChampionshipFileName);
  return file;
}

void PrintLength(const std::optional<ChampionshipFile>& file) {
  if (!file) {
    std::puts("normal");
    return;
  }
  std::printf("championship %d days, ends on day %d\n", file->ChampionshipLength,
              file->ChampionshipEndDay);
}

int RunLength(const LengthOptions& options) {
  if (!options.normal && !options.championshipDays) {
    PrintLength(ChampionshipNow());
    return kExitOk;
  }
  const GameDirectory directory = OpenForWriting(*options.wait);
  if (options.championshipDays)
    SetChampionshipMode(*options.championshipDays);
  else if (FileExists(kChampionshipFileName))  // normal already: nothing to do
    SetNormalMode();
  PrintLength(ChampionshipNow());
  return kExitOk;
}

}  // namespace

void AddConfigCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command =
      app.add_subcommand("config", "Print CONFIG.PVL's values, or set the BBS name and day limits");
  auto options = std::make_shared<ConfigOptions>();
  AddTextOption(*command, "--bbs-name", options->bbsName, 255, "The name of the BBS");
  AddIntegerOption(*command, "--max-games", options->maxGames,
                   "The games a player may play per day");
  AddIntegerOption(*command, "--grace-days", options->graceDays,
                   "The inactive days after which the game deletes a player");
  options->wait = AddWaitOption(*command);
  command->callback([&chosen, options] { chosen = [options] { return RunConfig(*options); }; });
}

void AddLengthCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command =
      app.add_subcommand("length", "Print the game length, or set normal or championship mode");
  auto options = std::make_shared<LengthOptions>();
  CLI::Option* normal =
      command->add_flag("--normal", options->normal, "Normal mode: SYSTEM.PVL deleted");
  AddIntegerOption(*command, "--championship", options->championshipDays,
                   "Championship mode of DAYS days, counted from the current day")
      ->type_name("DAYS")
      ->excludes(normal);
  options->wait = AddWaitOption(*command);
  command->callback([&chosen, options] { chosen = [options] { return RunLength(*options); }; });
}
