/*
 * Checks the averages and rates that are computed from entered figures, by filling a zeroed
 * TeamRecord, recomputing and comparing the stored Real6 bytes. Each row gives the inputs first
 * and the expected results last, including the rows where a divisor is zero.
 */
#include "core/record/derived_figures.h"

#include <gtest/gtest.h>

namespace {

// To the byte: the figures are Real6 on disk.
TEST(DerivedFiguresTest, BattingAndBowlingFollowTheEnteredFigures) {
  struct Batting {
    double atBats, notOuts, runs, strikeRate, earlierAverage, average, balls;
  };
  // First row: 400 runs over 10 - 2 dismissals average 50, and 400 runs at a rate of 80 per
  // hundred take 500 balls. With no dismissals the average is the runs themselves.
  const Batting batting[] = {
      {10, 2, 400, 80, 0, 50, 500},
      {5, 5, 120, 0, 0, 120, 0},
      {3, 4, 90, 50, 33, 33, 180},  // more not-outs than at-bats: the earlier average stays
      {3, 4, 90, 60, 7.5, 7.5, 150},
      {4, 0, 0, 60, 9, 0, 0},
      {4, 1, 100, 0, 0, 100.0 / 3, 0},
      {4, 1, 0, 80, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0},
  };
  for (const Batting& b : batting) {
    SCOPED_TRACE(::testing::Message() << b.atBats << "/" << b.notOuts << ", " << b.runs
                                      << " at " << b.strikeRate);
    TeamRecord r{};
    r.AtBats = b.atBats;
    r.NotOuts = b.notOuts;
    r.TotalRuns = b.runs;
    r.StrikeRate = b.strikeRate;
    r.BattingAverage = b.earlierAverage;
    // A stale value, so that a result of 0 has to be written and not merely left.
    r.BallsFaced = 77.0;
    RecomputeBatting(r);
    EXPECT_EQ(r.BattingAverage.bytes, Real6::From(b.average).bytes);
    EXPECT_EQ(r.BallsFaced.bytes, Real6::From(b.balls).bytes);
  }
  struct Bowling {
    double overs, wickets, runs, economy, average;
  };
  // Overs divide as a plain decimal: 50 runs in 10.3 overs give 50 / 10.3.
  const Bowling bowling[] = {{20, 4, 100, 5, 25}, {20, 0, 100, 5, 0},   {0, 3, 60, 0, 20},
                             {0, 4, 100, 0, 25},  {10, 2, 0, 0, 0},     {20, 4, 0, 0, 0},
                             {10.3, 3, 50, 50 / 10.3, 50.0 / 3}};
  for (const Bowling& b : bowling) {
    SCOPED_TRACE(::testing::Message() << b.overs << " overs, " << b.wickets << " wickets, "
                                      << b.runs << " runs");
    TeamRecord r{};
    r.OversBowled = b.overs;
    r.WicketsTaken = b.wickets;
    r.RunsConceded = b.runs;
    r.EconomyRate = 9.0;
    r.BowlingAverage = 9.0;
    RecomputeBowling(r);
    EXPECT_EQ(r.EconomyRate.bytes, Real6::From(b.economy).bytes);
    EXPECT_EQ(r.BowlingAverage.bytes, Real6::From(b.average).bytes);
  }
}

}  // namespace
