// The screens' program-wide state, all of it in one record: the team in
// memory, its file name and the board's settings, which every screen works
// on directly, and beside them what the team file and CONFIG.PVL remember
// of this run's reads and writes, and of a complete reset. One reset puts a whole run back to its
// start, so nothing a test or a fuzz run leaves in memory reaches the next.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/reset_journal.h"
#include "core/team_file.h"

struct ProgramState {
  SquadArray squad{};
  int squadCount = 0;
  std::string teamFileName;
  BbsConfigValues bbsConfig;

  // Only the team file and the settings file use these.
  bool teamLoaded = false;
  std::map<std::string, SeenTeam> teamsSeen;  // by DOS name, upper case
  BbsConfigValues configSeen;                 // CONFIG.PVL as last read or written

  // The complete reset's: what it has to say on standard error once the
  // terminal is free, and a pending reset as the reading commands see it.
  std::vector<std::string> resetNotes;
  PendingResetState pendingReset;
};

// The one instance; Squad, SquadCount, TeamFileName and BbsConfig name its
// members.
ProgramState& Program();

// Everything above as at the start of a run.
void ResetProgramState();
