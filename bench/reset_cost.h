// Time of the complete game reset against a plain loop doing the same file
// operations.
#pragma once

#include <filesystem>
#include <vector>

struct ResetFigure {
  int files = 0;
  int runs = 0;               // each time below is the median of these
  double resetSeconds = 0;    // ResetWholeGame, from the answer Y to the forced load
  double plainSeconds = 0;    // the plain loop, syncing as the reset does
  double unsyncedSeconds = 0; // the plain loop with no fsync at all
};

// Team files T0000001.DAT ... in a fresh directory under `parent`, every
// other one never-delete, 12 records each; each size gets its own fresh
// directory for every run.
std::vector<ResetFigure> MeasureResetCost(const std::filesystem::path& parent,
                                          const std::vector<int>& sizes);
