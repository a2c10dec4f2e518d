// Fixture players and teams by groups of figures instead of field by field:
//   WithBowling(WithBatting(MakePlayer("Ann Bowler", 2), {.games = 4, .runs = 200}),
//               {.type = "Fast", .wickets = 4})
// Each With... sets every field of its group, so a figure left out is 0 (a
// not-out mark ' '), as MakePlayer leaves it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/record/team_record.h"

// A player's career with the bat, and in the field.
struct Batting {
  std::int16_t games = 0;
  double innings = 0, notOuts = 0, runs = 0, average = 0, strikeRate = 0;
  double highScore = 0;
  char highScoreNotOut = ' ';
  std::int16_t catches = 0;
};
TeamRecord WithBatting(TeamRecord r, const Batting& b);

// A player's career with the ball.
struct Bowling {
  std::string_view type{};
  double overs = 0, wickets = 0, conceded = 0, economy = 0, average = 0;
  double bestWickets = 0, bestRuns = 0;
};
TeamRecord WithBowling(TeamRecord r, const Bowling& b);

// The lowest or highest score of a team's history.
struct TeamScore {
  std::string_view against{};
  double total = 0;
  std::string_view location{};
  double wickets = 0, overs = 0;
  std::int16_t balls = 0;
};

// The team's history, which record 1 carries.
struct TeamHistory {
  double games = 0;
  std::int16_t won = 0, lost = 0, tied = 0;
  TeamScore low{}, high{};
  std::int16_t battedFirst = 0, wonBattingFirst = 0;
  double battedSecond = 0;
  std::int16_t wonBattingSecond = 0;
};
TeamRecord WithTeamHistory(TeamRecord r, const TeamHistory& h);
