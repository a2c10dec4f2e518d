/*
 * Copies a group of figures into a record passed and returned by value, so calls can nest and the
 * caller's record stays as it was. The three groups share no field, so their order does not
 * matter.
 */
#include "player_builder.h"

TeamRecord WithBatting(TeamRecord r, const Batting& b) {
  r.GamesPlayed = b.games;
  r.AtBats = b.innings;
  r.NotOuts = b.notOuts;
  r.TotalRuns = b.runs;
  // Averages and rates are copied, not worked out: runs of 200 with no average given leave
  // BattingAverage at 0.
  r.BattingAverage = b.average;
  r.StrikeRate = b.strikeRate;
  r.HighScore = b.highScore;
  r.HighScoreNotOut = b.highScoreNotOut;
  r.Catches = b.catches;
  return r;
}

TeamRecord WithBowling(TeamRecord r, const Bowling& b) {
  r.BowlingType = b.type;
  r.OversBowled = b.overs;
  r.WicketsTaken = b.wickets;
  r.RunsConceded = b.conceded;
  r.EconomyRate = b.economy;
  r.BowlingAverage = b.average;
  r.BestBowlWickets = b.bestWickets;
  r.BestBowlRuns = b.bestRuns;
  return r;
}

TeamRecord WithTeamHistory(TeamRecord r, const TeamHistory& h) {
  // Games, wins, losses and ties are not checked against each other, so a fixture may hold totals
  // that disagree.
  r.TeamGamesPlayed = h.games;
  r.GamesWon = h.won;
  r.GamesLost = h.lost;
  r.GamesTied = h.tied;
  r.TeamLowAgainst = h.low.against;
  r.TeamLowTotal = h.low.total;
  r.TeamLowLocation = h.low.location;
  r.TeamLowWickets = h.low.wickets;
  r.TeamLowOvers = h.low.overs;
  r.TeamLowBalls = h.low.balls;
  r.TeamHighAgainst = h.high.against;
  r.TeamHighTotal = h.high.total;
  r.TeamHighLocation = h.high.location;
  r.TeamHighWickets = h.high.wickets;
  r.TeamHighOvers = h.high.overs;
  r.TeamHighBalls = h.high.balls;
  r.TimesBattedFirst = h.battedFirst;
  r.TimesWonBattingFirst = h.wonBattingFirst;
  r.TimesBattedSecond = h.battedSecond;
  r.TimesWonBattingSecond = h.wonBattingSecond;
  return r;
}
