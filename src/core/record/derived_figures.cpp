/*
 * Works out averages, balls faced and economy rate on one record by divisions guarded against
 * zero, and lists which fields each figure depends on.
 */
#include "core/record/derived_figures.h"

// Exact comparisons of the stored values, in this order: a not-out count
// above the at-bats keeps the average it had.
void RecomputeBatting(TeamRecord& r) {
  const double atBats = r.AtBats;
  const double notOuts = r.NotOuts;
  const double runs = r.TotalRuns;
  const double strikeRate = r.StrikeRate;
  // Never out leaves nothing to divide by, so the runs stand; 500 runs from 20 at-bats with 10 not
  // outs give 50.
  if (notOuts == atBats) r.BattingAverage = runs;
  if (notOuts < atBats) r.BattingAverage = runs / (atBats - notOuts);
  // Strike rate is runs per 100 balls: 50 runs at 125 give 40 balls.
  if (runs == 0 || strikeRate == 0) r.BallsFaced = 0.0;
  else r.BallsFaced = runs * 100 / strikeRate;
}

void RecomputeBowling(TeamRecord& r) {
  const double overs = r.OversBowled;
  const double wickets = r.WicketsTaken;
  const double runs = r.RunsConceded;
  r.EconomyRate = runs == 0 || overs == 0 ? 0.0 : runs / overs;
  r.BowlingAverage = runs == 0 || wickets == 0 ? 0.0 : runs / wickets;
}

std::span<const DerivedFigure> DerivedFigures() {
  static constexpr DerivedFigure kFigures[] = {
      {"BattingAverage", {"AtBats", "NotOuts", "TotalRuns"}},
      {"BallsFaced", {"TotalRuns", "StrikeRate", ""}},
      {"EconomyRate", {"RunsConceded", "OversBowled", ""}},
      {"BowlingAverage", {"RunsConceded", "WicketsTaken", ""}},
  };
  return kFigures;
}
