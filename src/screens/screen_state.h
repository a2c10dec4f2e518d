// What the screens share for the whole run: the team in memory (Squad,
// SquadCount, TeamFileName), the board's settings in memory (BbsConfig,
// written at the quit) and the run's memory of the files, which every save
// merges against. The run makes one and hands it to each screen that uses it.
#pragma once

#include "core/team/config_values.h"
#include "core/team/files_memory.h"
#include "core/team/team_file.h"

struct ScreenState {
  FilesMemory& files;
  BbsConfigValues BbsConfig;
  TeamInMemory team;
};
