// reset: the settings screen's complete reset, for the board's weekly event.
// It says each step as it is done and a summary; --dry-run says the same
// steps, planned and checked the same way, and does none.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "admin/reset_plan.h"
#include "cli/command_line.h"
#include "cli/command_options.h"
#include "cli/commands.h"
#include "core/config.h"
#include "core/dos_files.h"
#include "core/reset_journal.h"

namespace {

struct ResetCommandOptions {
  bool dryRun = false;
  bool yes = false;
  bool quiet = false;
  bool noBackup = false;
  int keep = kDefaultBackupsKept;
  std::shared_ptr<double> wait;
};

constexpr const char* kDayZeroLine = "set CONFIG.PVL CurrentDay 0";

std::string ActionLine(const ResetAction& action, bool messageFile) {
  if (messageFile) return "delete " + action.messageFile->name;
  switch (action.kind) {
    case ResetActionKind::DeleteStateFile:
    case ResetActionKind::DeleteTeam:
      return "delete " + action.file.name;
    case ResetActionKind::ResetTeam:
      return "reset " + action.file.name;
    case ResetActionKind::SkipNonTeam:
      return "skip " + action.file.name + " (not a team file)";
    case ResetActionKind::RewriteChampionship:
      // Counted from day 0, which the reset has set by then.
      return "set " + action.file.name + " end day " +
             std::to_string(action.championshipLength.value_or(0));
    case ResetActionKind::UnreadableFile:
      break;  // the check refuses such a plan
  }
  return "leave " + action.file.name;
}

std::string SummaryLine(const ResetCounts& counts) {
  std::string line = "reset: " + std::to_string(counts.teamsDeleted) + " teams deleted, " +
                     std::to_string(counts.teamsKept) + " kept, " +
                     std::to_string(counts.messageFilesDeleted) + " message files deleted, day 0";
  if (counts.championshipLength)
    line += ", championship of " + std::to_string(*counts.championshipLength) +
            " days ends on day " + std::to_string(*counts.championshipLength);
  return line;
}

[[noreturn]] void NothingReset(const std::vector<std::string>& lines, int status) {
  std::string message = "Nothing was reset:";
  for (const std::string& line : lines) message += "\n" + line;
  throw CommandFailure(status, message);
}

// The plan, once its check has passed; else the screen's lines on standard
// error and the run-time error of the first cause.
ResetPlan CheckedPlan(const ResetOptions& options) {
  ResetPlan plan = PlanReset();
  const std::vector<ResetCause> causes = ResetPlanCauses(plan, options);
  if (causes.empty()) return plan;
  std::vector<std::string> lines;
  for (const ResetCause& cause : causes) lines.push_back(cause.line);
  NothingReset(lines, causes.front().runtimeError);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);  // a run cut short has said what it did
}

int RunReset(const ResetCommandOptions& command) {
  if (!command.dryRun && !command.yes) {
    std::fputs(
        "stumpmaint: reset deletes every team not marked never-delete; give --yes to do it "
        "(--dry-run shows what it would do)\n",
        stderr);
    return kExitUsage;
  }
  const ResetOptions options{!command.noBackup, command.keep};
  const bool tellSteps = !command.quiet;
  if (command.dryRun) {
    // A writing run would finish the pending reset and start no second one.
    if (PendingReset()) {
      Say("would finish an interrupted reset (" + std::to_string(PendingReset()->steps.size()) +
          " steps)");
      return kExitOk;
    }
    const ResetPlan plan = CheckedPlan(options);
    if (tellSteps) {
      for (const ResetAction& action : plan.actions) {
        Say("would " + ActionLine(action, false));
        if (action.messageFile) Say("would " + ActionLine(action, true));
      }
      Say(std::string("would ") + kDayZeroLine);
    }
    Say("would " + SummaryLine(CountReset(plan)));
    return kExitOk;
  }
  // A run that may write creates a missing CONFIG.PVL; a reset that cannot
  // be done must leave it missing, so it is checked before that too.
  if (!PendingReset() && !FileExists(kConfigFileName)) CheckedPlan(options);
  const GameDirectory directory = OpenForWriting(*command.wait);
  if (directory.finishedReset) return kExitOk;  // that was this run's reset
  const ResetPlan plan = CheckedPlan(options);
  try {
    CarryOutReset(plan, options, [&](const ResetAction& action, bool messageFile) {
      if (tellSteps) Say(ActionLine(action, messageFile));
    });
  } catch (const ResetNotBegun& notBegun) {
    NothingReset({notBegun.line}, notBegun.runtimeError);
  } catch (...) {
    SayResetNotes();
    throw;
  }
  SayResetNotes();
  if (tellSteps) Say(kDayZeroLine);
  Say(SummaryLine(CountReset(plan)));
  return kExitOk;
}

}  // namespace

void AddResetCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command = app.add_subcommand(
      "reset", "The complete game reset: state files, SYSTEM.PVL, every team, day 0");
  auto options = std::make_shared<ResetCommandOptions>();
  CLI::Option* dryRun =
      command->add_flag("--dry-run", options->dryRun, "Say what would be done; change nothing");
  command->add_flag("--yes", options->yes, "Do it")->excludes(dryRun);
  command->add_flag("--quiet", options->quiet, "Print only the summary line");
  CLI::Option* noBackup = command->add_flag(
      "--no-backup", options->noBackup,
      "Keep no copy of what the reset removes (in .stumpmaint-reset/, by default)");
  command
      ->add_option("--keep", options->keep, "How many of the newest backups to keep (default 4)")
      ->check(CLI::Range(1, 1000))
      ->excludes(noBackup);
  options->wait = AddWaitOption(*command);
  command->callback([&chosen, options] { chosen = [options] { return RunReset(*options); }; });
}
