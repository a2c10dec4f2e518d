// Time of the complete game reset against plain loops doing the same file
// operations, backup included: one with a single flush of the file system
// (the least a durable reset can do), one with none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct ResetFigure {
  int files = 0;               // team files; each has a message file too
  int runs = 0;                // each time below is the median of these
  double resetSeconds = 0;     // ResetWholeGame, from the answer Y to the forced load
  double plainSeconds = 0;     // the plain loop, one flush of the file system at the end
  double unsyncedSeconds = 0;  // the plain loop with no flush at all
  std::uint64_t flushes = 0;   // the reset's, through the system-call layer
  double statsPerFile = 0;     // the reset's stat-like calls per file (teams and message files)
};

// Team files T0000001.DAT ... in a fresh directory under `parent`, every
// other one never-delete, 12 records each; each size gets its own fresh
// directory for every run.
std::vector<ResetFigure> MeasureResetCost(const std::filesystem::path& parent,
                                          const std::vector<int>& sizes);
