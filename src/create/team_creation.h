// Creating a team file from values, without a screen: what C and K do once
// their questions are answered, and what a command line can call directly.
// Each builds the new team in a value of its own and returns it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/journal/dos_files.h"
#include "core/team/team_file.h"

// The team-wide values C asks for before the players; they go into record 1.
struct NewTeamHistory {
  std::string club;
  std::string season;
  double matchesPlayed = 0;
  std::int16_t won = 0;
  std::int16_t lost = 0;
  std::int16_t tied = 0;
  double lowTotal = 0;
  double lowWickets = 0;
  double highTotal = 0;
  double highWickets = 0;
  std::int16_t battedFirst = 0;
  std::int16_t wonBattingFirst = 0;
  double battedSecond = 0;
  std::int16_t wonBattingSecond = 0;
};

// What only a Bowler or All Rounder is asked.
struct NewBowling {
  std::string type;  // "Spin", "Medium" or "Fast"
  double overs = 0;
  double wickets = 0;
  double runsConceded = 0;
  double bestRuns = 0;
  double bestWickets = 0;
  std::string bestLocation;
  std::string bestAgainst;
  std::int16_t fiveWicketBags = 0;
};

// One player's career as C asks for it.
struct NewPlayer {
  std::string name;
  std::int16_t gamesPlayed = 0;
  std::uint8_t style = 1;
  std::string battingRole = "Opener";
  NewBowling bowling;  // kept only for a bowling style
  double atBats = 0;
  double notOuts = 0;
  double totalRuns = 0;
  double strikeRate = 0;
  double highScore = 0;
  std::string highScoreLocation;
  std::string highScoreAgainst;
  bool highScoreNotOut = false;  // marked only when the player has not-outs
  std::int16_t fifties = 0;
  std::int16_t hundreds = 0;
  std::int16_t catches = 0;
  std::int16_t stumpings = 0;  // kept only for a keeper
};

// The base name in upper case (a-z only) followed by ".MSG".
std::string MessageFileName(std::string_view base);

// Every element all zero bytes, then a fresh player slot: a new team
// carries nothing of the team that was in memory before.
SquadArray NewTeamSquad();

// The BBS values a new team starts with: no manager, never played, and safe
// from a complete reset.
void SetNewTeamBbsValues(TeamRecord& team, std::string_view base);

// Record 1's history, club, season and size.
void SetNewTeamHistory(TeamRecord& team, const NewTeamHistory& history, int squadSize);

// A slot's player fields, with the derived batting and bowling figures.
void SetNewPlayer(TeamRecord& slot, const NewPlayer& player);

// The team file being written. A new name appears whole at Finish (K, the
// new command), or for C is created at Begin and takes each record as it
// is added, so a player is on disk as soon as he is complete; an existing
// file of the name is replaced whole at Finish, so a creation stopped half
// way leaves it as it was. A failed write is run-time error 101 at write
// NAME.
class NewTeamWriter {
 public:
  // base + ".DAT"; empty when that name cannot be created.
  static std::optional<NewTeamWriter> Begin(std::string_view base,
                                            NewFileWrite how = NewFileWrite::Whole);
  void AddRecord(const TeamRecord& record);
  void Finish();
  const std::string& Base() const { return base_; }

 private:
  NewTeamWriter(DosFile file, std::string_view base) : file_(std::move(file)), base_(base) {}
  DosFile file_;
  std::string base_;
};

// K once the file is begun: slots 1..slots of the quick team (blank
// players, "Team One", "1998", the new-team BBS values), all written;
// returns the team.
TeamInMemory WriteQuickTeam(NewTeamWriter& writer, int slots);
// K without its screen: the team written, none when the name cannot be
// created; slots is 1..16.
std::optional<TeamInMemory> CreateQuickTeam(std::string_view base, int slots);

// C without its screen: the history and one player per slot (12 to 16).
// None when the name cannot be created.
std::optional<TeamInMemory> CreateFullTeam(std::string_view base, const NewTeamHistory& history,
                                           std::span<const NewPlayer> players);
