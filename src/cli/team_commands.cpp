// team and new: B's four values of a team, and K's quick creation.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/team_json.h"
#include "core/text/cp437.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/team/team_file.h"
#include "create/team_creation.h"
#include "records/team_edits.h"

namespace {

// Each value is optional so that "not given" differs from a given zero, empty text or false:
// --never-delete n stores false and still makes Any true, because Any tests presence.
struct TeamOptions {
  std::string name;
  std::optional<std::string> manager;  // code page 437
  std::optional<std::int16_t> gamesLeft;
  std::optional<std::int16_t> lastPlayed;
  std::optional<bool> neverDelete;
  bool Any() const { return manager || gamesLeft || lastPlayed || neverDelete; }
};

// Shows the four values of one record. The file's name appears only in JSON, where it is put in
// first so that the fields follow it.
void PrintBbsValues(const TeamRecord& team, const std::string& realName,
                    const CommandContext& context) {
  if (context.json) {
    nlohmann::ordered_json document = JsonDocument("team");
    document["file"] = realName;
    document.update(
        RecordFieldsJson(team, {"Manager", "GamesLeftToday", "LastPlayed", "NeverDelete"}));
    PrintJson(document);
    return;
  }
  PrintLine("Manager: " + Cp437ToUtf8(team.Manager));
  PrintLine("GamesLeftToday: " + std::to_string(team.GamesLeftToday));
  PrintLine("LastPlayed: " + std::to_string(team.LastPlayed));
  PrintLine("NeverDelete: " + Cp437ToUtf8(std::string(1, team.NeverDelete)));
}

// What a team save that met the game's changes says, as B's screen does.
void ReportMerge(const TeamSaveOutcome& outcome) {
  // Silent when nothing was merged. The conflicts are strung onto the line: with Manager and
  // LastPlayed it ends "its changes were kept but for Manager, LastPlayed".
  if (!outcome.merged) return;
  std::string line = outcome.shownName +
                     " was changed by another program meanwhile; its changes were kept";
  for (std::size_t i = 0; i < outcome.conflicts.size(); ++i)
    line += (i == 0 ? " but for " : ", ") + outcome.conflicts[i];
  Complain(line);
}

// Shows a team's values or changes them. Both ways refuse a file that holds no team, naming it as
// the user typed it, while the output uses the name from RealFileName.
int RunTeam(const TeamOptions& options, const CommandContext& context) {
  const std::string real = RealFileName(options.name);
  if (!options.Any()) {
    // The reading way goes through the journal, so a pending write is seen without being carried
    // out. The bytes must be known to hold a team before the first record is taken from them.
    const std::vector<std::uint8_t> bytes = ReadThroughJournal(real);
    if (!HoldsTeam(bytes)) throw NotATeamFile(options.name);
    PrintBbsValues(RecordAt(bytes, 0), real, context);
    return kExitOk;
  }
  TeamInMemory loaded{real};
  LoadTeam(loaded, *context.files);
  if (!TeamLoaded(loaded)) throw NotATeamFile(options.name);
  // Squad counts from 1, so this is the record that RecordAt(bytes, 0) gives above. It is a
  // reference: the edits below land in loaded, which is what gets saved.
  TeamRecord& team = loaded.Squad[1];
  if (options.manager) SetManager(team, *options.manager);
  // Fields whose option is missing stay as loaded.
  if (options.gamesLeft) team.GamesLeftToday = *options.gamesLeft;
  if (options.lastPlayed) team.LastPlayed = *options.lastPlayed;
  if (options.neverDelete) SetNeverDelete(team, *options.neverDelete);
  // The save comes before the printing, and team still refers into loaded, so the values shown are
  // those the save left there.
  ReportMerge(SaveLoadedTeam(loaded, *context.files));
  PrintBbsValues(team, real, context);
  return kExitOk;
}

// slots is optional only because the option helper stores into an optional. The parser requires
// --slots, which is why RunNew may dereference it unchecked.
struct NewOptions {
  std::string name;
  std::optional<std::int16_t> slots;
  bool replace = false;
};

// K's base name: NAME itself, or NAME less a ".DAT" of any case, so that
// "LIONS" and "LIONS.DAT" both make LIONS.DAT.
std::string NewTeamBase(const std::string& name) {
  std::string base = name;
  // The size test keeps a bare ".DAT" from becoming an empty name; it fails on its dot below
  // instead. "LIONS.dat" has 9 characters and is cut to the 5 of "LIONS".
  if (base.size() > 4 && UpperAscii(std::string_view(base).substr(base.size() - 4)) == ".DAT")
    base.resize(base.size() - 4);
  // A dot left in the base would give a second extension: "A.B" would become "A.B.DAT". The DOS
  // name check is made on the full name, as that is what gets created.
  if (base.empty() || base.size() > 8 || base.find('.') != std::string::npos ||
      !IsValidDosName(base + ".DAT"))
    throw UsageFailure("'" + name + "' is no team file name (up to 8 characters, .DAT optional)");
  return base;
}

// Creates the team file, refusing to overwrite one unless --replace is given. The error shows the
// existing file under the name found on disk.
int RunNew(const NewOptions& options, const CommandContext& context) {
  const std::string base = NewTeamBase(options.name);
  const std::string file = base + ".DAT";
  if (const std::optional<std::string> real = FindDosFile(file); real && !options.replace)
    throw CommandFailure(kExitCannotCreate,
                         *real + " exists; --replace replaces it with the new team");
  if (!CreateQuickTeam(base, *options.slots))
    throw RuntimeError(kErrorAccessDenied, "create " + file);
  // Looked up again because the name on disk may be spelled otherwise than the one built here,
  // which serves only if the lookup finds nothing.
  const std::string created = FindDosFile(file).value_or(file);
  if (context.json) {
    nlohmann::ordered_json document = JsonDocument("new");
    document["file"] = created;
    document["slots"] = *options.slots;
    PrintJson(document);
  } else {
    PrintLine("created " + created + " with " + std::to_string(*options.slots) + " slots");
  }
  return kExitOk;
}

}  // namespace

void AddTeamCommand(CLI::App& command, CommandRun& run) {
  auto options = std::make_shared<TeamOptions>();
  command.add_option("NAME", options->name, "The team file, e.g. LIONS.DAT")
      ->type_name("")
      ->required();
  // No length limit in the parser: a long manager is cut, not refused.
  AddTextOption(command, "--manager", options->manager, std::string::npos,
                "The manager, upper-cased and cut to 60 characters; empty for none");
  AddIntegerOption(command, "--games-left", options->gamesLeft, "Games left today");
  AddIntegerOption(command, "--last-played", options->lastPlayed, "The day last played");
  // The mark is validated before the function runs, so anything but y or Y can only be n or N
  // there, and false is a true "no".
  command
      .add_option_function<std::string>(
          "--never-delete",
          [options](const std::string& mark) {
            options->neverDelete = mark == "y" || mark == "Y";
          },
          "y: the team survives a complete reset; n: normal")
      ->check(CLI::Validator(
          [](std::string& mark) {
            // An empty string tells the parser that the mark is accepted; any other text is the
            // error.
            return mark == "y" || mark == "Y" || mark == "n" || mark == "N"
                       ? std::string()
                       : "'" + mark + "' is neither y nor n";
          },
          ""))
      ->type_name("y|n");
  run.writes = [options] { return options->Any(); };
  // A malformed name is refused before the directory is opened.
  run.beforeSetup = [options] { RequireDosName(options->name); };
  run.touches = [options] { return std::vector<std::string>{options->name}; };
  run.body = [options](const CommandContext& context) { return RunTeam(*options, context); };
}

void AddNewCommand(CLI::App& command, CommandRun& run) {
  auto options = std::make_shared<NewOptions>();
  command.add_option("NAME", options->name, "The new team's name, e.g. LIONS (.DAT optional)")
      ->type_name("")
      ->required();
  // The range is enforced while parsing, so RunNew sees only 12 to 16.
  AddIntegerOption(command, "--slots", options->slots, "Player slots", 12, 16)->required();
  command.add_flag("--replace", options->replace, "Replace a team file of that name");
  // Called for its exception alone; the base is worked out again where it is needed.
  run.beforeSetup = [options] { NewTeamBase(options->name); };
  // Built just as RunNew builds it, so the file announced is the file written, with or without
  // .DAT in NAME.
  run.touches = [options] { return std::vector<std::string>{NewTeamBase(options->name) + ".DAT"}; };
  run.body = [options](const CommandContext& context) { return RunNew(*options, context); };
}
