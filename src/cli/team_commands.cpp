// team and new: B's four values of a team, and K's quick creation.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/command_options.h"
#include "cli/commands.h"
#include "console/cp437.h"
#include "core/dos_files.h"
#include "core/dos_text.h"
#include "core/journal.h"
#include "core/runtime_error.h"
#include "core/team_file.h"
#include "create/team_creation.h"
#include "records/team_edits.h"

namespace {

struct TeamOptions {
  std::string name;
  std::optional<std::string> manager;  // code page 437
  std::optional<std::int16_t> gamesLeft;
  std::optional<std::int16_t> lastPlayed;
  std::optional<bool> neverDelete;
  std::shared_ptr<double> wait;
  bool Any() const { return manager || gamesLeft || lastPlayed || neverDelete; }
};

void PrintBbsValues(const TeamRecord& team) {
  std::printf("Manager: %s\n", Cp437ToUtf8(team.Manager).c_str());
  std::printf("GamesLeftToday: %d\n", static_cast<int>(team.GamesLeftToday));
  std::printf("LastPlayed: %d\n", static_cast<int>(team.LastPlayed));
  std::printf("NeverDelete: %s\n", Cp437ToUtf8(std::string(1, team.NeverDelete)).c_str());
}

int NotATeam(const std::string& name) {
  std::fprintf(stderr, "stumpmaint: %s: not a team file\n", name.c_str());
  return kExitProblem;
}

// What a team save that met the game's changes says, as B's screen does.
void ReportMerge(const TeamSaveOutcome& outcome) {
  if (!outcome.merged) return;
  std::string line = "stumpmaint: " + outcome.shownName +
                     " was changed by another program meanwhile; its changes were kept";
  for (std::size_t i = 0; i < outcome.conflicts.size(); ++i)
    line += (i == 0 ? " but for " : ", ") + outcome.conflicts[i];
  std::fprintf(stderr, "%s\n", line.c_str());
}

int RunTeam(const TeamOptions& options) {
  if (!options.Any()) {
    const std::vector<std::uint8_t> bytes = ReadThroughJournal(RealFileName(options.name));
    if (!HoldsTeam(bytes)) return NotATeam(options.name);
    TeamRecord first{};
    std::memcpy(RecordBytes(first), bytes.data(), kTeamRecordSize);
    PrintBbsValues(first);
    return kExitOk;
  }
  if (!IsValidDosName(options.name))
    throw UsageError("'" + options.name + "' is not a DOS file name");
  const GameDirectory directory = OpenForWriting(*options.wait);
  std::optional<TeamInWork> loaded = LoadTeamToWork(RealFileName(options.name));
  if (!loaded) return NotATeam(options.name);
  TeamRecord& team = loaded->squad[1];
  if (options.manager) SetManager(team, *options.manager);
  if (options.gamesLeft) team.GamesLeftToday = *options.gamesLeft;
  if (options.lastPlayed) team.LastPlayed = *options.lastPlayed;
  if (options.neverDelete) SetNeverDelete(team, *options.neverDelete);
  ReportMerge(SaveTeamInWork(*loaded));
  PrintBbsValues(loaded->squad[1]);
  return kExitOk;
}

struct NewOptions {
  std::string name;
  int slots = 0;
  bool replace = false;
  std::shared_ptr<double> wait;
};

// K's base name: NAME itself, or NAME less a ".DAT" of any case, so that
// "LIONS" and "LIONS.DAT" both make LIONS.DAT.
std::string NewTeamBase(const std::string& name) {
  std::string base = name;
  if (base.size() > 4 && UpperAscii(std::string_view(base).substr(base.size() - 4)) == ".DAT")
    base.resize(base.size() - 4);
  if (base.empty() || base.size() > 8 || base.find('.') != std::string::npos ||
      !IsValidDosName(base + ".DAT"))
    throw UsageError("'" + name + "' is no team file name (up to 8 characters, .DAT optional)");
  return base;
}

int RunNew(const NewOptions& options) {
  const std::string base = NewTeamBase(options.name);
  const std::string file = base + ".DAT";
  const GameDirectory directory = OpenForWriting(*options.wait);
  if (const std::optional<std::string> real = FindDosFile(file); real && !options.replace)
    throw CommandFailure(
        kExitUsage, "stumpmaint: " + *real + " exists; --replace replaces it with the new team");
  if (!CreateQuickTeam(base, options.slots))
    throw RuntimeError(kErrorAccessDenied, "create " + file);
  std::printf("created %s with %d slots\n", FindDosFile(file).value_or(file).c_str(),
              options.slots);
  return kExitOk;
}

}  // namespace

void AddTeamCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command = app.add_subcommand(
      "team", "Print or set a team's manager, games left, last day and never-delete mark");
  auto options = std::make_shared<TeamOptions>();
  command->add_option("NAME", options->name, "The team file, e.g. LIONS.DAT")
      ->type_name("")
      ->required();
  AddTextOption(*command, "--manager", options->manager, std::string::npos,
                "The manager, upper-cased and cut to 60 characters; empty for none");
  AddIntegerOption(*command, "--games-left", options->gamesLeft, "Games left today");
  AddIntegerOption(*command, "--last-played", options->lastPlayed, "The day last played");
  command
      ->add_option_function<std::string>(
          "--never-delete",
          [options](const std::string& mark) { options->neverDelete = mark == "y"; },
          "y: the team survives a complete reset; n: normal")
      ->transform(CLI::IsMember({"y", "n"}, CLI::ignore_case).description(""))
      ->type_name("y|n");
  options->wait = AddWaitOption(*command);
  command->callback([&chosen, options] { chosen = [options] { return RunTeam(*options); }; });
}

void AddNewCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command =
      app.add_subcommand("new", "Create a team of empty player slots (quick creation)");
  auto options = std::make_shared<NewOptions>();
  command->add_option("NAME", options->name, "The new team's name, e.g. LIONS (.DAT optional)")
      ->type_name("")
      ->required();
  command->add_option("--slots", options->slots, "Player slots, 12 to 16")
      ->required()
      ->check(CLI::Range(12, 16).description(""))
      ->type_name("N");
  command->add_flag("--replace", options->replace, "Replace a team file of that name");
  options->wait = AddWaitOption(*command);
  command->callback([&chosen, options] { chosen = [options] { return RunNew(*options); }; });
}
