// Writes three teams of made-up players into the current directory, for
// trying the utility out (scripts/demo runs it in demo/).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/journal/dos_files.h"
#include "core/files/runtime_error.h"
#include "core/record/derived_figures.h"
#include "core/team/team_file.h"

namespace {

// Only the basic figures are listed; FillPlayer derives the rest, such as catches and best
// bowling, from them.
struct DemoPlayer {
  std::string_view name;
  std::uint8_t style;  // 1 Batsman, 2 Bowler, 3 W-Keeper, 4 All Rounder
  std::string_view role;
  std::string_view bowlingType;
  int games, notOuts, runs, highScore;
  double strikeRate, overs;
  int wickets, conceded;
};

// The players must fit within slots, since only that many records reach the file. Each team here
// leaves one slot empty, such as 11 players in 12 slots.
struct DemoTeam {
  std::string_view fileName, messageFile, club, season;
  int slots;  // slots past the players stay empty
  int gamesPlayed, won, lost, tied;
  DemoPlayer players[kMaxSquad];  // up to the first unnamed one
};

// Every team meets the squad rules: two openers, two top order, four middle
// order, three tail enders, five who bowl and a keeper.
const DemoTeam kTeams[] = {
    {"BADGERS.DAT", "BADGERS.MSG", "Stumpshire Badgers", "1995", 12, 24, 13, 9, 2,
     {
         {"Percy Longstop", 1, "Opener", "", 24, 2, 812, 104, 61.5, 0, 0, 0},
         {"Ollie Overthrow", 1, "Opener", "", 23, 1, 655, 87, 58.0, 0, 0, 0},
         {"Reggie Fineleg", 4, "Top", "Medium", 24, 3, 590, 76, 66.2, 88.0, 14, 402},
         {"Hector Yorker", 1, "Top", "", 22, 2, 478, 69, 71.0, 0, 0, 0},
         {"Barnaby Bouncer", 4, "Mid", "Fast", 24, 4, 402, 58, 80.4, 120.3, 21, 560},
         {"Cuthbert Crease", 3, "Mid", "", 24, 6, 366, 52, 64.0, 0, 0, 0},
         {"Wilf Wrongun", 4, "Mid", "Spin", 20, 3, 298, 47, 55.1, 96.0, 18, 431},
         {"Monty Maiden", 1, "Mid", "", 18, 2, 250, 41, 59.9, 0, 0, 0},
         {"Digby Duck", 2, "Tail", "Fast", 24, 9, 81, 17, 40.2, 180.4, 38, 812},
         {"Basil Bails", 2, "Tail", "Medium", 22, 7, 64, 21, 45.0, 170.0, 29, 745},
         {"Archie Armball", 2, "Tail", "Spin", 21, 8, 40, 12, 38.5, 150.2, 25, 690},
     }},
    {"WICKET.DAT", "WICKET.MSG", "Little Wicket CC", "1995", 13, 20, 9, 10, 1,
     {
         {"Tilly Thirdman", 1, "Opener", "", 20, 1, 701, 96, 63.0, 0, 0, 0},
         {"Nell Nightwatch", 1, "Opener", "", 20, 3, 544, 81, 52.4, 0, 0, 0},
         {"Hattie Hookshot", 1, "Top", "", 19, 2, 610, 112, 77.7, 0, 0, 0},
         {"Mabel Midwicket", 4, "Top", "Medium", 20, 2, 433, 64, 61.0, 70.0, 11, 330},
         {"Gwen Gully", 3, "Mid", "", 20, 5, 312, 49, 58.3, 0, 0, 0},
         {"Rosa Runout", 4, "Mid", "Spin", 18, 3, 287, 55, 60.0, 84.2, 16, 377},
         {"Edie Edge", 1, "Mid", "", 17, 1, 265, 44, 54.6, 0, 0, 0},
         {"Bea Boundary", 4, "Mid", "Fast", 20, 4, 240, 39, 83.1, 101.0, 19, 488},
         {"Lottie Legbye", 2, "Tail", "Fast", 20, 10, 55, 14, 35.0, 160.0, 33, 702},
         {"Winnie Wide", 2, "Tail", "Medium", 19, 6, 47, 11, 41.9, 140.5, 22, 655},
         {"Connie Covers", 2, "Tail", "Spin", 16, 7, 30, 9, 33.3, 120.0, 20, 540},
         {"Ivy Inswing", 2, "Tail", "Medium", 12, 5, 18, 8, 30.0, 80.0, 12, 350},
     }},
    {"BAILS.DAT", "BAILS.MSG", "Nether Bails XI", "1994/95", 12, 16, 5, 11, 0,
     {
         {"Septimus Slog", 1, "Opener", "", 16, 0, 402, 71, 88.8, 0, 0, 0},
         {"Ambrose Appeal", 1, "Opener", "", 15, 1, 355, 60, 50.5, 0, 0, 0},
         {"Ferdinand Flick", 4, "Top", "Spin", 16, 2, 380, 66, 62.0, 60.0, 9, 288},
         {"Lionel Legcutter", 1, "Top", "", 14, 1, 300, 58, 57.2, 0, 0, 0},
         {"Horace Helmet", 3, "Mid", "", 16, 4, 240, 45, 49.0, 0, 0, 0},
         {"Cyril Seamup", 4, "Mid", "Medium", 16, 2, 210, 38, 61.4, 80.0, 12, 390},
         {"Rupert Reverse", 4, "Mid", "Fast", 15, 3, 199, 40, 72.0, 75.1, 10, 401},
         {"Jasper Jaffa", 1, "Mid", "", 12, 1, 150, 33, 55.0, 0, 0, 0},
         {"Norbert Nick", 2, "Tail", "Fast", 16, 6, 41, 13, 39.0, 130.0, 24, 610},
         {"Eustace Extras", 2, "Tail", "Medium", 16, 5, 28, 10, 36.6, 120.4, 18, 588},
         {"Godfrey Grubber", 2, "Tail", "Spin", 14, 7, 20, 7, 31.0, 90.0, 11, 470},
     }},
};

// Expects a record already blanked, because stumpings and the best bowling details are set only
// for some players and otherwise keep what was there.
void FillPlayer(TeamRecord& r, const DemoPlayer& p) {
  r.PlayerName = p.name;
  r.Style = p.style;
  r.BattingRole = p.role;
  r.BowlingType = p.bowlingType;
  r.GamesPlayed = static_cast<std::int16_t>(p.games);
  // Every game counts as one innings, so NotOuts must not exceed games.
  r.AtBats = p.games;
  r.NotOuts = p.notOuts;
  r.TotalRuns = p.runs;
  r.HighScore = p.highScore;
  // A star needs at least one not out and a high score divisible by 3: Ollie's 87 gets it, Percy's
  // 104 does not.
  r.HighScoreNotOut = p.notOuts > 0 && p.highScore % 3 == 0 ? '*' : ' ';
  r.HighScoreAgainst = "Upper Slipton";
  r.HighScoreLocation = "The Village Green, Stumpshire";
  r.StrikeRate = p.strikeRate;
  // Integer division, so Percy's 812 runs give 3 fifties; his high score of 104 then gives one
  // hundred.
  r.Fifties = static_cast<std::int16_t>(p.runs / 250);
  r.Hundreds = static_cast<std::int16_t>(p.highScore >= 100 ? 1 : 0);
  r.Catches = static_cast<std::int16_t>(p.games / 3);
  if (p.style == 3) r.Stumpings = static_cast<std::int16_t>(p.games / 4);
  r.OversBowled = p.overs;
  r.WicketsTaken = p.wickets;
  r.RunsConceded = p.conceded;
  // Without a wicket there are no best figures to make up, so those fields stay as blanked.
  if (p.wickets > 0) {
    // Grows with the wickets taken but stops at 6: 14 wickets give 3 + 1 = 4, while 38 would give
    // 10 and is held to 6.
    r.BestBowlWickets = std::min(p.wickets / 4 + 1, 6);
    r.BestBowlRuns = std::round(p.conceded / 12.0);
    r.BestBowlAgainst = "Lower Slipton";
    r.BestBowlLocation = "Cowpat Lane, Nether Bails";
    // From 20 wickets the best figure above is already 6, so a five wicket bag never contradicts
    // it.
    if (p.wickets >= 20 && p.style != 3) r.FiveWicketBags = 1;
  }
  // These two calls come last so that they see the finished totals; no average or economy rate is
  // assigned above.
  RecomputeBatting(r);
  RecomputeBowling(r);
}

// Builds the whole squad in a local array, slots counting from 1, and then writes it in one go.
// Slot 1 does double duty: it holds the first player and also the club's own details.
void WriteTeam(const DemoTeam& team) {
  SquadArray Squad{};
  const std::string TeamFileName(team.fileName);
  TeamRecord& first = Squad[1];
  first.SquadSize = static_cast<std::int16_t>(team.slots);
  first.ClubName = team.club;
  first.Season = team.season;
  first.Manager = "[Vacant]";
  first.BbsTextA = "[Empty]";
  first.BbsTextB = "[Empty]";
  first.MessageFile = team.messageFile;
  first.NeverDelete = 'N';
  // Blanking has to come before FillPlayer, or it would wipe the players. It also covers slot 1,
  // whose club fields are already set, so it relies on BlankPlayerRecord leaving those alone.
  for (int slot = 1; slot <= team.slots; ++slot) BlankPlayerRecord(Squad[slot]);
  first.TeamGamesPlayed = team.gamesPlayed;
  first.GamesWon = static_cast<std::int16_t>(team.won);
  first.GamesLost = static_cast<std::int16_t>(team.lost);
  first.GamesTied = static_cast<std::int16_t>(team.tied);
  first.TimesBattedFirst = static_cast<std::int16_t>(team.gamesPlayed / 2);
  // Taken as the remainder, so the two counts add up to the games played even when that is odd: 25
  // would split into 12 and 13.
  first.TimesBattedSecond = team.gamesPlayed - team.gamesPlayed / 2;
  // The bound is tested before the name is read, so a full list of kMaxSquad players does not run
  // past the array. Unlisted players have an empty name, which ends the loop.
  for (int slot = 1; slot <= kMaxSquad && !team.players[slot - 1].name.empty(); ++slot)
    FillPlayer(Squad[slot], team.players[slot - 1]);
  // A new file: written whole, as a created team is.
  std::vector<std::uint8_t> bytes;
  // Slot 0 is left out, so the file holds exactly slots records of kTeamRecordSize bytes, with the
  // empty ones included.
  for (int slot = 1; slot <= team.slots; ++slot)
    bytes.insert(bytes.end(), RecordBytes(Squad[slot]), RecordBytes(Squad[slot]) + kTeamRecordSize);
  ReplaceFile(TeamFileName, bytes);
  std::printf("%-12s %s\n", TeamFileName.c_str(), first.ClubName.String().c_str());
}

}  // namespace

int main() {
  try {
    // The first runtime error ends the run: later teams are not written, and the error's code
    // becomes the exit status.
    for (const DemoTeam& team : kTeams) WriteTeam(team);
  } catch (const RuntimeError& error) {
    std::printf("Runtime error %d at %s\n", error.code, error.location.c_str());
    return error.code;
  }
  return 0;
}
