#include "core/record/derived_figures.h"

#include <gtest/gtest.h>

namespace {

TEST(DerivedFiguresTest, BattingAndBowlingFollowTheEnteredFigures) {
  struct Batting {
    double atBats, notOuts, runs, strikeRate, earlierAverage, average, balls;
  };
  const Batting batting[] = {
      {10, 2, 400, 80, 0, 50, 500},
      {5, 5, 120, 0, 0, 120, 0},
      {3, 4, 90, 50, 33, 33, 180},  // more not-outs than at-bats: the earlier average stays
      {4, 0, 0, 60, 9, 0, 0},
  };
  for (const Batting& b : batting) {
    TeamRecord r{};
    r.AtBats = b.atBats;
    r.NotOuts = b.notOuts;
    r.TotalRuns = b.runs;
    r.StrikeRate = b.strikeRate;
    r.BattingAverage = b.earlierAverage;
    r.BallsFaced = 77.0;
    RecomputeBattingOf(r);
    EXPECT_EQ(static_cast<double>(r.BattingAverage), b.average) << b.atBats << "/" << b.notOuts;
    EXPECT_EQ(static_cast<double>(r.BallsFaced), b.balls) << b.runs << " at " << b.strikeRate;
  }
  struct Bowling {
    double overs, wickets, runs, economy, average;
  };
  const Bowling bowling[] = {{20, 4, 100, 5, 25}, {20, 0, 100, 5, 0}, {0, 3, 60, 0, 20},
                             {10, 2, 0, 0, 0}};
  for (const Bowling& b : bowling) {
    TeamRecord r{};
    r.OversBowled = b.overs;
    r.WicketsTaken = b.wickets;
    r.RunsConceded = b.runs;
    r.EconomyRate = 9.0;
    r.BowlingAverage = 9.0;
    RecomputeBowlingOf(r);
    EXPECT_EQ(static_cast<double>(r.EconomyRate), b.economy) << b.overs << " overs";
    EXPECT_EQ(static_cast<double>(r.BowlingAverage), b.average) << b.wickets << " wickets";
  }
}

}  // namespace
