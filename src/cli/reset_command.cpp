// reset: the settings screen's complete reset, for the board's weekly event.
// It says each step as it is done; --dry-run says the same steps, planned
// and checked the same way, and does none.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "admin/reset_plan.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/config.h"

namespace {

struct ResetOptions {
  bool dryRun = false;
  bool yes = false;
};

constexpr const char* kDayZeroLine = "set CONFIG.PVL CurrentDay 0";

std::string ActionLine(const ResetAction& action) {
  switch (action.kind) {
    case ResetActionKind::DeleteStateFile:
    case ResetActionKind::DeleteTeam:
    case ResetActionKind::DeleteMessageFile:
      return "delete " + action.name;
    case ResetActionKind::ResetTeam:
      return "reset " + action.name;
    case ResetActionKind::SkipNonTeam:
      return "skip " + action.name + " (" + std::string(kNotATeam) + ")";
    case ResetActionKind::RewriteChampionship:
      // Counted from day 0, which the reset has set by then.
      return "set " + action.name + " end day " +
             std::to_string(action.championshipLength.value_or(0));
    case ResetActionKind::UnreadableFile:
      break;  // the check refuses such a plan
  }
  return "leave " + action.name;
}

// The plan, once its check has passed; else the screen's lines on standard
// error and the run-time error of the first cause.
ResetPlan CheckedPlan() {
  ResetPlan plan = PlanReset();
  const std::vector<ResetCause> causes = ResetPlanCauses(plan);
  if (causes.empty()) return plan;
  std::string message = "Nothing was reset:";
  for (const ResetCause& cause : causes) message += "\n" + cause.line;
  throw CommandFailure(kExitProblem, message);
}

// The step as JSON: what the line says, as an object.
nlohmann::ordered_json StepJson(const ResetAction& action) {
  const std::string line = ActionLine(action);
  nlohmann::ordered_json step = {{"action", line.substr(0, line.find(' '))}, {"file", action.name}};
  if (action.kind == ResetActionKind::SkipNonTeam) step["reason"] = kNotATeam;
  if (action.kind == ResetActionKind::RewriteChampionship)
    step["end_day"] = action.championshipLength.value_or(0);
  return step;
}

// The steps said: each line as it is done, or with --json one document at
// the end.
struct Teller {
  const CommandContext& context;
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  void Say(const std::string& line, nlohmann::ordered_json step) {
    if (context.json) {
      steps.push_back(std::move(step));
      return;
    }
    PrintLine(line);
    FlushOutput();  // a run cut short has said what it did
  }
  void Done(bool dryRun) {
    if (!context.json) return;
    nlohmann::ordered_json document = JsonDocument("reset");
    document["dry_run"] = dryRun;
    document["steps"] = std::move(steps);
    PrintJson(document);
  }
};

const nlohmann::ordered_json kDayZeroStep = {
    {"action", "set"}, {"file", "CONFIG.PVL"}, {"CurrentDay", 0}};

// The order the steps are told in: each team, then its message file. A kept
// team's message file is deleted before the team is rewritten, so its line
// waits until the team's is said.
std::vector<std::size_t> ToldOrder(const std::vector<ResetAction>& actions) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i].kind == ResetActionKind::DeleteMessageFile && i + 1 < actions.size() &&
        actions[i + 1].kind == ResetActionKind::ResetTeam) {
      order.push_back(i + 1);
      order.push_back(i);
      ++i;
    } else {
      order.push_back(i);
    }
  }
  return order;
}

int RunReset(const ResetOptions& options, const CommandContext& context) {
  Teller teller{context};
  if (options.dryRun) {
    const ResetPlan plan = CheckedPlan();
    for (const std::size_t i : ToldOrder(plan.actions))
      teller.Say("would " + ActionLine(plan.actions[i]), StepJson(plan.actions[i]));
    teller.Say(std::string("would ") + kDayZeroLine, kDayZeroStep);
    teller.Done(true);
    return kExitOk;
  }
  const ResetPlan plan = CheckedPlan();
  const std::vector<std::size_t> order = ToldOrder(plan.actions);
  std::size_t done = 0;
  std::size_t told = 0;
  // Each step is told once it and every step told before it are done.
  CarryOutReset(plan, [&](const ResetAction&) {
    ++done;
    while (told < order.size() && order[told] < done) {
      const ResetAction& action = plan.actions[order[told++]];
      teller.Say(ActionLine(action), StepJson(action));
    }
  });
  SaveCurrentDay();
  teller.Say(kDayZeroLine, kDayZeroStep);
  teller.Done(false);
  return kExitOk;
}

}  // namespace

void AddResetCommand(CLI::App& command, CommandRun& run) {
  auto options = std::make_shared<ResetOptions>();
  CLI::Option* dryRun =
      command.add_flag("--dry-run", options->dryRun, "Say what would be done; change nothing");
  command.add_flag("--yes", options->yes, "Do it")->excludes(dryRun);
  run.writes = [options] { return !options->dryRun; };
  run.beforeSetup = [options] {
    if (!options->yes)
      throw UsageFailure(
          "reset deletes every team not marked never-delete; give --yes to do it "
          "(--dry-run shows what it would do)");
    // Checked before the lock too, so that a reset that cannot be done
    // leaves even a missing CONFIG.PVL missing.
    CheckedPlan();
  };
  run.body = [options](const CommandContext& context) { return RunReset(*options, context); };
}
