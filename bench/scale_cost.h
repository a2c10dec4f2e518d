// How the utility's cost grows with the league: each job beside 100 to
// 10,000 teams (16 records each, every other one never-delete, each with
// a message file), against the baseline doing the same file work
// (scale_baseline.h), both run as programs of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ScaleFigure {
  std::string job;
  int teams = 0;
  int runs = 0;                // paired runs: the utility, then the baseline, or the other way
  double utilitySeconds = 0;   // medians
  double baselineSeconds = 0;
  double ratio = 0;            // the median of the pairs' utility / baseline
  double callsPerTeam = 0;     // the utility's calls through the system-call layer
  std::uint64_t listings = 0;  // its readings of the game directory
  long utilityPeakKilobytes = 0;  // the most of its runs
  long baselinePeakKilobytes = 0;
};

// utility: the stumpmaint program; baseline: a program whose
// `--baseline JOB` runs the baseline (this one's own, /proc/self/exe).
// only: the jobs measured, by their names in the table (all when empty).
std::vector<ScaleFigure> MeasureScaleCost(const std::filesystem::path& parent,
                                          const std::vector<int>& sizes,
                                          const std::string& utility,
                                          const std::string& baseline,
                                          const std::vector<std::string>& only = {});

// A league as the table lays it, in an existing folder: for a profiler's run.
void LayScaleLeague(const std::filesystem::path& dir, int teams);

// `stump_bench --launch PROGRAM ARGS...`: runs the program, its output
// thrown away, and writes "SECONDS PEAK_KB STATUS" to descriptor 3. Run as
// a program of its own, so that the peak is the program's alone.
int Launch(int argc, char** argv);
