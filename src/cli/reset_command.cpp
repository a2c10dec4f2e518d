// reset: the settings screen's complete reset, for the board's weekly event.
// It says each step as it is done and a summary; --dry-run says the same
// steps, planned and checked the same way, and does none.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/reset_plan.h"
#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/team/config.h"
#include "core/journal/dos_files.h"
#include "core/reset/reset_journal.h"

namespace {

struct ResetCommandOptions {
  bool dryRun = false;
  bool yes = false;
  bool quiet = false;
  bool noBackup = false;
  int keep = kDefaultBackupsKept;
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
      return "skip " + action.file.name + " (" + std::string(kNotATeam) + ")";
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

// The check refused, or the backup could not be made: nothing has changed.
[[noreturn]] void NothingReset(const std::vector<std::string>& lines) {
  std::string message = "Nothing was reset:";
  for (const std::string& line : lines) message += "\n" + line;
  throw CommandFailure(kExitProblem, message);
}

// The plan, once its check has passed; else the screen's lines on standard
// error.
ResetPlan CheckedPlan(const ResetOptions& options) {
  ResetPlan plan = PlanReset();
  const std::vector<std::string> causes = CheckResetPlan(plan, options);
  if (causes.empty()) return plan;
  NothingReset(causes);
}

// The step as JSON: what the line says, as an object.
nlohmann::ordered_json StepJson(const ResetAction& action, bool messageFile) {
  const std::string line = ActionLine(action, messageFile);
  nlohmann::ordered_json step = {
      {"action", line.substr(0, line.find(' '))},
      {"file", messageFile ? action.messageFile->name : action.file.name}};
  if (messageFile) return step;
  if (action.kind == ResetActionKind::SkipNonTeam) step["reason"] = kNotATeam;
  if (action.kind == ResetActionKind::RewriteChampionship)
    step["end_day"] = action.championshipLength.value_or(0);
  return step;
}

const nlohmann::ordered_json kDayZeroStep = {
    {"action", "set"}, {"file", "CONFIG.PVL"}, {"CurrentDay", 0}};

// The steps said: each line as it is done (none with --quiet), then the
// summary; with --json one document, its steps printed as they are done
// (from the first: a reset that never began prints none).
struct Teller {
  const CommandContext& context;
  bool quiet = false;
  bool dryRun = false;
  const char* prefix = "";  // "would " for the dry run
  std::optional<JsonArrayPrinter> json;

  void Begin() {
    if (json) return;
    nlohmann::ordered_json document = JsonDocument("reset");
    document["dry_run"] = dryRun;
    json.emplace(std::move(document), "steps");
  }
  void Step(const std::string& line, const nlohmann::ordered_json& step) {
    if (context.json) {
      Begin();
      json->Add(step);
    } else if (!quiet) {
      PrintLine(prefix + line);
      FlushOutput();  // a run cut short has said what it did
    }
  }
  void Steps(const ResetAction& action) {
    Step(ActionLine(action, false), StepJson(action, false));
    if (action.messageFile) Step(ActionLine(action, true), StepJson(action, true));
  }
  // A run cut short still leaves a whole document: the steps it did, and
  // no summary (the exit status tells).
  void Cut() {
    if (json) json->Close();
  }
  void Summary(const std::string& line) {
    if (!context.json) {
      PrintLine(prefix + line);
      return;
    }
    Begin();
    json->Close({{"summary", line}});
  }
};

int RunReset(const ResetCommandOptions& command, const CommandContext& context) {
  const ResetOptions options{!command.noBackup, command.keep};
  Teller teller{context, command.quiet, command.dryRun, command.dryRun ? "would " : "", {}};
  if (command.dryRun) {
    // A writing run would finish the pending reset and start no second one.
    if (const PendingResetView* pending = PendingReset()) {
      teller.Summary("finish an interrupted reset (" + std::to_string(pending->steps.size()) +
                     " steps)");
      return kExitOk;
    }
    const ResetPlan plan = CheckedPlan(options);
    for (std::size_t i = 0; i < ActionCount(plan); ++i) teller.Steps(ToldAction(plan, i));
    teller.Step(kDayZeroLine, kDayZeroStep);
    teller.Summary(SummaryLine(CountReset(plan)));
    return kExitOk;
  }
  if (context.finishedReset) return kExitOk;  // opening the directory finished this run's reset
  const ResetPlan plan = CheckedPlan(options);
  try {
    BbsConfigValues config = context.config;
    CarryOutReset(plan, config, *context.files, options, [&](const ResetAction& action, bool messageFile) {
      teller.Step(ActionLine(action, messageFile), StepJson(action, messageFile));
    });
  } catch (const ResetNotBegun& notBegun) {
    NothingReset({notBegun.line});
  } catch (...) {
    SayNotes(*context.files);
    teller.Cut();
    throw;
  }
  SayNotes(*context.files);
  teller.Step(kDayZeroLine, kDayZeroStep);
  teller.Summary(SummaryLine(CountReset(plan)));
  return kExitOk;
}

}  // namespace

void AddResetCommand(CLI::App& command, CommandRun& run) {
  auto options = std::make_shared<ResetCommandOptions>();
  CLI::Option* dryRun =
      command.add_flag("--dry-run", options->dryRun, "Say what would be done; change nothing");
  command.add_flag("--yes", options->yes, "Do it")->excludes(dryRun);
  command.add_flag("--quiet", options->quiet, "Print only the summary line");
  CLI::Option* noBackup = command.add_flag(
      "--no-backup", options->noBackup,
      "Keep no copy of what the reset removes (in .stumpmaint-reset/, by default)");
  command.add_option("--keep", options->keep, "How many of the newest backups to keep (default 4)")
      ->type_name("N")
      ->check(CLI::Range(1, 1000))
      ->excludes(noBackup);
  run.writes = [options] { return !options->dryRun; };
  run.beforeSetup = [options] {
    if (!options->yes)
      throw UsageFailure(
          "reset deletes every team not marked never-delete; give --yes to do it "
          "(--dry-run shows what it would do)");
    // A run that may write creates a missing CONFIG.PVL; a reset that cannot
    // be done must leave it missing, so it is checked before the lock too.
    if (!PendingReset() && !FileExists(kConfigFileName))
      CheckedPlan({!options->noBackup, options->keep});
  };
  run.body = [options](const CommandContext& context) { return RunReset(*options, context); };
}
