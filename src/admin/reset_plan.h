// The complete reset without its screens: what it will do, whether all of it
// can be done, and doing it. Planning and checking change nothing, so a
// reset that cannot finish never starts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ResetActionKind {
  DeleteStateFile,      // CHAMP.PVL, RESIGN.PVL, WORLD.MSG, RECORD.PVL
  RewriteChampionship,  // SYSTEM.PVL: its length again, ending that many days from day 0
  DeleteTeam,
  ResetTeam,  // a never-delete team, cleared and written back
  DeleteMessageFile,
  SkipNonTeam,     // a *.DAT file that is no team: left alone
  UnreadableFile,  // a *.DAT file that could not be read, so nothing can be decided
};

struct ResetAction {
  ResetActionKind kind;
  std::string name;  // as it stands in the directory
  // RewriteChampionship: empty where SYSTEM.PVL does not read as two numbers.
  std::optional<std::int16_t> championshipLength;
};

struct ResetPlan {
  bool directoryRead = true;  // false: nothing could be planned
  // In the order they are to be carried out: the state files, SYSTEM.PVL,
  // then each *.DAT file by name with its message file (after a deleted
  // team, before a kept one).
  std::vector<ResetAction> actions;
};

// Reads the directory and the files the reset acts on; changes nothing.
ResetPlan PlanReset();

// A reason the plan cannot be carried out in full, with the run-time error
// its step would end in: 5, or 106 for a SYSTEM.PVL that holds no numbers.
struct ResetCause {
  std::string line;  // "A.DAT is read-only"
  int runtimeError;
};
std::vector<ResetCause> ResetPlanCauses(const ResetPlan& plan);

// The causes' lines; none when the plan can be carried out.
std::vector<std::string> CheckResetPlan(const ResetPlan& plan);

// Sets CurrentDay to 0 and carries out every action, telling done of each
// once it is done. A failure here (the disk fills) is the run-time error
// report.
void CarryOutReset(const ResetPlan& plan,
                   const std::function<void(const ResetAction&)>& done = {});

// The names, upper case, of the *.DAT files the plan leaves alone.
std::vector<std::string> LeftAlone(const ResetPlan& plan);

// Deletes a file that is known to exist; one that cannot be deleted ends the
// run with the run-time error report, as every unguarded file step does.
void DeleteOrFail(std::string_view name);

// Whether a team's MessageFile value may be deleted: a plain DOS name in the
// current directory with the extension MSG, so that no typed or stored value
// can reach a team file, the settings or a path.
bool IsDeletableMessageFile(std::string_view name);
