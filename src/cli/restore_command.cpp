// restore: a reset's backup put back, all or nothing; --list tells the
// backups and what a restore of each would change.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/reset/backup_restore.h"
#include "core/team/config.h"
#include "core/journal/dos_files.h"
#include "core/reset/reset_journal.h"

namespace {

// One object of these is filled by the parser and shared by every callback of the command.
// configMissing alone has no option behind it: beforeSetup sets it before the directory is opened,
// and CheckedPlan reads it afterwards.
struct RestoreCommandOptions {
  std::string folder;
  bool list = false;
  bool last = false;
  bool dryRun = false;
  bool yes = false;
  bool force = false;
  // CONFIG.PVL was missing before the lock: the one there now is the
  // defaults this run's opening of the directory wrote, no later change.
  bool configMissing = false;
};

// Tallies of a plan's items. An item marked NotPutBack falls in none of the three, so their sum
// may be less than plan.items.size().
struct Counts {
  std::size_t putBack = 0, conflicts = 0, already = 0;
};

Counts CountPlan(const RestorePlan& plan) {
  Counts counts;
  for (const RestoreItem& item : plan.items) {
    if (item.what == RestoreWhat::PutBack) ++counts.putBack;
    if (item.what == RestoreWhat::Conflict) ++counts.conflicts;
    if (item.what == RestoreWhat::AlreadyThere) ++counts.already;
  }
  return counts;
}

// A problem outweighs the manifest: a backup that has a manifest but also a problem is "not
// whole", and "no manifest" is said only of one without problems.
std::string StateOf(const RestorePlan& plan) {
  return !plan.problems.empty() ? "not whole" : plan.manifest ? "whole" : "no manifest";
}

std::string ListLine(const RestorePlan& plan) {
  const Counts counts = CountPlan(plan);
  const std::string state = StateOf(plan);
  return plan.folder + "  " + std::to_string(plan.items.size()) + " files, " +
         std::to_string(plan.bytes) + " bytes, " + state + "; a restore puts back " +
         std::to_string(counts.putBack) + ", " + std::to_string(counts.conflicts) +
         " changed since, " + std::to_string(counts.already) + " already as in it";
}

// Ends with kExitOk even when there is no backup; the text output then says so in a line, while
// the JSON document carries an empty "backups" array.
int ListBackups(bool json) {
  const std::vector<std::string> folders = BackupFolders();
  nlohmann::ordered_json backups = nlohmann::ordered_json::array();
  if (folders.empty() && !json) PrintLine("no backups in " + std::string(kBackupRootName));
  for (const std::string& folder : folders) {
    const std::optional<RestorePlan> plan = PlanRestore(folder);
    // A folder that yields no plan is left out of the listing and does not end it.
    if (!plan) continue;
    if (!json) {
      PrintLine(ListLine(*plan));
      continue;
    }
    const Counts counts = CountPlan(*plan);
    backups.push_back({{"time", folder},
                       {"files", plan->items.size()},
                       {"bytes", plan->bytes},
                       {"state", StateOf(*plan)},
                       {"put_back", counts.putBack},
                       {"changed_since", counts.conflicts},
                       {"already", counts.already}});
  }
  if (json) {
    nlohmann::ordered_json document = JsonDocument("restore-list");
    document["backups"] = std::move(backups);
    PrintJson(document);
  }
  return kExitOk;
}

// Ends the command by throwing, one reason to a line below the heading. Being noreturn, it lets
// callers go straight on with the good case after the call.
[[noreturn]] void NothingRestored(const std::vector<std::string>& lines) {
  std::string message = "Nothing was restored:";
  for (const std::string& line : lines) message += "\n" + line;
  throw CommandFailure(kExitProblem, message);
}

// Turns the options into one folder name. Without --last the name goes out unchecked, and
// CheckedPlan finds out whether such a backup exists. With --last the final entry is taken as the
// newest, which relies on BackupFolders listing the oldest first.
std::string ChosenFolder(const RestoreCommandOptions& command) {
  if (!command.last) return command.folder;
  const std::vector<std::string> folders = BackupFolders();
  if (folders.empty())
    throw CommandFailure(kExitNoInput, "there is no backup in " + std::string(kBackupRootName));
  return folders.back();
}

// The plan for the chosen backup, its refusals said and thrown.
RestorePlan CheckedPlan(const RestoreCommandOptions& command, const std::string& folder) {
  std::optional<RestorePlan> plan = PlanRestore(folder);
  if (!plan)
    throw CommandFailure(kExitNoInput,
                         "no backup " + folder + " in " + std::string(kBackupRootName));
  // Were CONFIG.PVL left a conflict here, a restore without --force could be refused over a file
  // that this very run created. Only that one target changes its mark, and only from Conflict; the
  // change is made before the refusals are worked out, so that they see it.
  if (command.configMissing)
    for (RestoreItem& item : plan->items)
      if (item.what == RestoreWhat::Conflict && UpperAscii(item.target) == kConfigFileName)
        item.what = RestoreWhat::PutBack;
  // The refusals depend on --force, and a single one stops the whole restore before any file is
  // touched.
  if (const std::vector<std::string> refusals = RestoreRefusals(*plan, command.force);
      !refusals.empty())
    NothingRestored(refusals);
  return std::move(*plan);
}

// Lists, rehearses or carries out a restore. The listing returns early; the other two share the
// plan, the refusals and the summary, so a dry run is refused for the same reasons as the real
// one.
int RunRestore(const RestoreCommandOptions& command, bool json, FilesMemory& files) {
  // A run that changes nothing finishes nothing: the pending reset's own
  // backup is not one yet.
  if ((command.list || command.dryRun) && PendingReset())
    Complain(
        "a reset was cut short and is pending; its backup is not listed until a run that may "
        "write (a real restore too) has finished it");
  if (command.list) return ListBackups(json);
  const std::string folder = ChosenFolder(command);
  // The plan is made afresh even if beforeSetup has checked one already, because opening the
  // directory in between may have changed the files it compares.
  const std::optional<RestorePlan> plan = CheckedPlan(command, folder);
  const std::string prefix = command.dryRun ? "would " : "";
  // Files the plan leaves out are complained of, each with its reason, before anything is written;
  // they are in neither number of the summary.
  for (const RestoreItem& item : plan->items)
    if (item.what == RestoreWhat::NotPutBack) Complain("stumpmaint: " + item.why);
  const Counts counts = CountPlan(*plan);
  // Conflicts count as put back only under --force: 5 to put back and 2 conflicts make 7 with it
  // and 5 without.
  const std::size_t putBack = counts.putBack + (command.force ? counts.conflicts : 0);
  nlohmann::ordered_json restored = nlohmann::ordered_json::array();
  // Called once for each file to report. In JSON the names are gathered for the document at the
  // end, so that no loose lines get mixed into it. CarryOutRestore receives the same function as
  // the dry run uses.
  const auto tell = [&](const RestoreItem& item) {
    if (json)
      restored.push_back(item.target);
    else
      PrintLine(prefix + "restore " + item.target);
  };
  if (command.dryRun) {
    // Conflicts are told here without asking for --force again, since CheckedPlan has already
    // thrown if the plan was refused.
    for (const RestoreItem& item : plan->items)
      if (item.what == RestoreWhat::PutBack || item.what == RestoreWhat::Conflict) tell(item);
  } else {
    // The notes gathered in files are said on each way out, before the error goes on. Only
    // RestoreNotBegun becomes "Nothing was restored"; any other exception passes unchanged, as
    // that promise cannot be made for it.
    try {
      CarryOutRestore(*plan, command.force, files.notes, tell);
    } catch (const RestoreNotBegun& notBegun) {
      SayNotes(files);
      // This throws out of the handler, so the SayNotes below the try does not say the notes a
      // second time.
      NothingRestored({notBegun.line});
    } catch (...) {
      SayNotes(files);
      throw;
    }
    SayNotes(files);
  }
  const std::string summary = prefix + "restore: " + std::to_string(putBack) +
                              " files put back from " + folder + ", " +
                              std::to_string(counts.already) + " already as in the backup";
  if (!json) {
    PrintLine(summary);
    return kExitOk;
  }
  nlohmann::ordered_json document = JsonDocument("restore");
  document["dry_run"] = command.dryRun;
  document["backup"] = folder;
  document["restored"] = std::move(restored);
  document["summary"] = summary;
  PrintJson(document);
  return kExitOk;
}

}  // namespace

void AddRestoreCommand(CLI::App& command, CommandRun& run) {
  // Shared ownership, because the parser and the callbacks stored in run use the options after
  // this function has returned.
  auto options = std::make_shared<RestoreCommandOptions>();
  CLI::Option* folder =
      command.add_option("TIME", options->folder, "The backup, e.g. 2026-12-28T04-00-00Z");
  CLI::Option* list =
      command.add_flag("--list", options->list,
                       "List the backups: files, bytes, whole or not, what a restore changes");
  CLI::Option* last = command.add_flag("--last", options->last, "The newest backup");
  CLI::Option* dryRun =
      command.add_flag("--dry-run", options->dryRun, "Say what would be put back; change nothing");
  CLI::Option* yes = command.add_flag("--yes", options->yes, "Do it")->excludes(dryRun);
  CLI::Option* force = command.add_flag(
      "--force", options->force, "Put back files changed or created since the reset as well");
  last->excludes(folder);
  // --list excludes the rest, said as the parser says it. Kept out of the
  // parser's own lists, which print in no fixed order when one option
  // excludes several.
  command.callback([list, others = std::vector<CLI::Option*>{folder, last, dryRun, yes, force}] {
    if (list->count() == 0) return;
    for (const CLI::Option* other : others)
      if (other->count() > 0) throw CLI::ExcludesError(list->get_name(), other->get_name());
  });
  // Only a real restore counts as writing; --list and --dry-run leave the directory as it is.
  run.writes = [options] { return !options->list && !options->dryRun; };
  // Asks for --yes without looking at --list or --dry-run, so it must be called only for runs that
  // write. The body repeats the first check for the dry run, which has not passed through here.
  run.beforeSetup = [options] {
    if (options->folder.empty() && !options->last)
      throw UsageFailure("restore needs a backup's TIME, --last or --list");
    if (!options->yes)
      throw UsageFailure(
          "restore overwrites the game's files with the backup's; give --yes to do it "
          "(--dry-run shows what it would do)");
    // Opening the directory to write creates a missing CONFIG.PVL; a
    // restore refused must leave it missing, so it is judged before too.
    if (!PendingReset() && !FileExists(kConfigFileName)) {
      // The flag must stay set for the plan RunRestore makes later, when CONFIG.PVL exists again.
      // The plan made here is dropped; only the exceptions of ChosenFolder and CheckedPlan matter.
      options->configMissing = true;
      CheckedPlan(*options, ChosenFolder(*options));
    }
  };
  run.body = [options](const CommandContext& context) {
    if (!options->list && options->folder.empty() && !options->last)
      throw UsageFailure("restore needs a backup's TIME, --last or --list");
    return RunRestore(*options, context.json, *context.files);
  };
}
