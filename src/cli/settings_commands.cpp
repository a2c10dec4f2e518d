// config and length: CONFIG.PVL's values and the game length of the
// settings screen. Without options they only read, through any pending
// journal; with options they write as the screen and its quit do.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "admin/board_values.h"
#include "admin/championship_file.h"
#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/team/config.h"
#include "core/text/cp437.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/files/settled_text.h"

namespace {

// An empty optional means the option was not given. Any asks for presence and not for the value,
// so --max-games 0 or an empty name still counts as a change.
struct ConfigOptions {
  std::optional<std::string> bbsName;  // code page 437
  std::optional<std::int16_t> maxGames;
  std::optional<std::int16_t> graceDays;
  bool Any() const { return bbsName || maxGames || graceDays; }
};

// Both forms show the same five values. The name is held in code page 437 and converted for
// output; CarriedValue is a plain number in JSON but in exponent form in the text.
void PrintConfig(const BbsConfigValues& values, const CommandContext& context) {
  if (context.json) {
    nlohmann::ordered_json document = JsonDocument("config");
    document["BbsName"] = Cp437ToUtf8(values.BbsName);
    document["MaxGamesPerDay"] = values.MaxGamesPerDay;
    document["GracePeriod"] = values.GracePeriod;
    document["CurrentDay"] = values.CurrentDay;
    document["CarriedValue"] = values.CarriedValue.Value();
    PrintJson(document);
    return;
  }
  PrintLine("BbsName: " + Cp437ToUtf8(values.BbsName));
  PrintLine("MaxGamesPerDay: " + std::to_string(values.MaxGamesPerDay));
  PrintLine("GracePeriod: " + std::to_string(values.GracePeriod));
  PrintLine("CurrentDay: " + std::to_string(values.CurrentDay));
  PrintLine("CarriedValue: " + FormatExponentReal(values.CarriedValue.Value()));
}

// Without options the values come from PeekConfig and nothing is saved. With options the
// configuration in the context is the starting point.
int RunConfig(const ConfigOptions& options, const CommandContext& context) {
  if (!options.Any()) {
    PrintConfig(PeekConfig(), context);
    return kExitOk;
  }
  // A copy, since the context is const. Values whose option is missing keep what the context
  // holds.
  BbsConfigValues config = context.config;
  if (options.bbsName) SetBbsName(config, *options.bbsName);
  if (options.maxGames) SetMaxGamesPerDay(config, *options.maxGames);
  if (options.graceDays) SetGracePeriod(config, *options.graceDays);
  // What SaveConfig returns is printed, not the local copy, so the output shows the values as the
  // save settled them.
  PrintConfig(SaveConfig(config, *context.files), context);
  return kExitOk;
}

// Neither member set means the length is only to be shown; the parser refuses both together.
struct LengthOptions {
  bool normal = false;
  std::optional<std::int16_t> championshipDays;
};

// SYSTEM.PVL as the game will read it; empty in normal mode.
std::optional<ChampionshipFile> ChampionshipNow() {
  // The missing file is what normal mode means, so it is no error.
  if (!FileExists(kChampionshipFileName)) return std::nullopt;
  // Read again while the game may be halfway through rewriting it.
  const std::string text = ReadSettledText(
      [] {
        const std::optional<std::vector<std::uint8_t>> bytes = PeekSettingsFile(kChampionshipFileName);
        return bytes ? std::string(BytesAsText(*bytes)) : std::string();
      },
      IsWholeChampionshipText);
  const std::optional<ChampionshipFile> file = ParseChampionshipFile(text);
  // Text that still cannot be parsed is an error and must not pass as an empty result, which would
  // be shown as normal mode.
  if (!file) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kChampionshipFileName);
  return file;
}

// An empty file stands for normal mode; in JSON the length and end day are then absent, not null
// or zero.
void PrintLength(const std::optional<ChampionshipFile>& file, const CommandContext& context) {
  if (context.json) {
    nlohmann::ordered_json document = JsonDocument("length");
    document["mode"] = file ? "championship" : "normal";
    if (file) {
      document["ChampionshipLength"] = file->ChampionshipLength;
      document["ChampionshipEndDay"] = file->ChampionshipEndDay;
    }
    PrintJson(document);
    return;
  }
  if (!file) {
    PrintLine("normal");
    return;
  }
  PrintLine("championship " + std::to_string(file->ChampionshipLength) + " days, ends on day " +
            std::to_string(file->ChampionshipEndDay));
}

// Shows the mode, after changing it if an option asks for that. The mode shown is always read back
// through ChampionshipNow, so after a change it is what the file holds and not what was asked for.
int RunLength(const LengthOptions& options, const CommandContext& context) {
  if (!options.normal && !options.championshipDays) {
    PrintLength(ChampionshipNow(), context);
    return kExitOk;
  }
  if (options.championshipDays) {
    // The end day is a 16-bit number in the game too.
    const int day = context.config.CurrentDay;
    // The sum is made in int, where two 16-bit numbers cannot overflow. From day 32700, 67 days
    // end on 32767 and pass, while 68 are refused before anything is written.
    if (day + *options.championshipDays > 32767)
      throw UsageFailure("--championship: " + std::to_string(*options.championshipDays) +
                         " days from day " + std::to_string(day) + " end past day 32767");
    SetChampionshipMode(*options.championshipDays, context.config, *context.files);
  } else if (FileExists(kChampionshipFileName)) {  // normal already: nothing to do
    // Reached only with --normal, and only while the file is there to be deleted.
    SetNormalMode();
  }
  PrintLength(ChampionshipNow(), context);
  return kExitOk;
}

}  // namespace

void AddConfigCommand(CLI::App& command, CommandRun& run) {
  auto options = std::make_shared<ConfigOptions>();
  AddTextOption(command, "--bbs-name", options->bbsName, 255, "The name of the BBS");
  AddIntegerOption(command, "--max-games", options->maxGames,
                   "The games a player may play per day");
  AddIntegerOption(command, "--grace-days", options->graceDays,
                   "The inactive days after which the game deletes a player");
  // A run without options is a mere reading one, matching the first branch of RunConfig.
  run.writes = [options] { return options->Any(); };
  run.touches = [] { return std::vector<std::string>{}; };  // CONFIG.PVL alone
  run.body = [options](const CommandContext& context) { return RunConfig(*options, context); };
}

void AddLengthCommand(CLI::App& command, CommandRun& run) {
  auto options = std::make_shared<LengthOptions>();
  CLI::Option* normal =
      command.add_flag("--normal", options->normal, "Normal mode: SYSTEM.PVL deleted");
  // The lower bound of 1 keeps out zero and negative lengths here. The upper bound depends on the
  // current day, which is not known while parsing, so RunLength checks it.
  AddIntegerOption(command, "--championship", options->championshipDays,
                   "Championship mode of DAYS days, counted from the current day, as long as "
                   "it ends by day 32767",
                   1)
      ->type_name("DAYS")
      ->excludes(normal);
  run.writes = [options] { return options->normal || options->championshipDays.has_value(); };
  // SYSTEM.PVL is named even when the run turns out to have nothing to delete.
  run.touches = [] { return std::vector<std::string>{kChampionshipFileName}; };
  run.body = [options](const CommandContext& context) { return RunLength(*options, context); };
}
