// What a run remembers of the files it read and wrote: the base each save
// merges against, so that what the game wrote meanwhile is kept. The run
// makes one and hands it to everything that reads or saves; a test makes a
// fresh one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/files/run_notes.h"
#include "core/team/config_values.h"

// A team file as this run last read or wrote it.
struct SeenTeam {
  std::vector<std::uint8_t> file;    // the file's first bytes
  std::vector<std::uint8_t> memory;  // all 16 elements as they stood then
};

struct FilesMemory {
  std::map<std::string, SeenTeam> teams;  // by DOS name, upper case
  BbsConfigValues config;                 // CONFIG.PVL as last read or written
  RunNotes notes;                         // what the run is to say, in its order
};
