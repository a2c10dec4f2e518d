/*
 * Builds a new team in memory and writes its records to a .DAT file through NewTeamWriter. Both
 * creators call Begin first, so a name that cannot be created ends the work before a team is
 * built. The team-wide values go into slot 1, which is also the first player's record, then the
 * slots are added in ascending order and Finish completes the file. The caller gets back the team
 * whose slots were written.
 */
#include "create/team_creation.h"

#include "core/text/dos_text.h"
#include "core/record/derived_figures.h"
#include "core/record/player_style.h"

std::string MessageFileName(std::string_view base) { return UpperAscii(base) + ".MSG"; }

SquadArray NewTeamSquad() {
  SquadArray squad;
  for (TeamRecord& r : squad.elements) r = BlankRecord();
  return squad;
}

void SetNewTeamBbsValues(TeamRecord& team, std::string_view base) {
  team.Manager = "[Vacant]";
  team.LastPlayed = 0;
  team.GamesLeftToday = 0;
  team.BbsTextA = "[Empty]";
  team.BbsTextB = "[Empty]";
  team.MessageFile = MessageFileName(base);
  team.NeverDelete = 'Y';
}

void SetNewTeamHistory(TeamRecord& team, const NewTeamHistory& history, int squadSize) {
  team.TeamGamesPlayed = history.matchesPlayed;
  team.GamesWon = history.won;
  team.GamesLost = history.lost;
  team.GamesTied = history.tied;
  team.TeamLowTotal = history.lowTotal;
  team.TeamLowWickets = history.lowWickets;
  team.TeamHighTotal = history.highTotal;
  team.TeamHighWickets = history.highWickets;
  team.TimesBattedFirst = history.battedFirst;
  team.TimesWonBattingFirst = history.wonBattingFirst;
  team.TimesBattedSecond = history.battedSecond;
  team.TimesWonBattingSecond = history.wonBattingSecond;
  team.ClubName = history.club;
  team.Season = history.season;
  team.SquadSize = static_cast<std::int16_t>(squadSize);
}

void SetNewPlayer(TeamRecord& r, const NewPlayer& player) {
  r.PlayerName = player.name;
  r.GamesPlayed = player.gamesPlayed;
  r.Style = player.style;
  r.BattingRole = player.battingRole;
  if (IsBowlingStyle(r.Style)) {
    const NewBowling& b = player.bowling;
    r.BowlingType = b.type;
    r.OversBowled = b.overs;
    r.WicketsTaken = b.wickets;
    r.RunsConceded = b.runsConceded;
    // Has to follow overs, wickets and runs conceded, because the economy rate and bowling average
    // are worked out from them; the best figures below play no part in it.
    RecomputeBowling(r);
    r.BestBowlRuns = b.bestRuns;
    r.BestBowlWickets = b.bestWickets;
    r.BestBowlLocation = b.bestLocation;
    r.BestBowlAgainst = b.bestAgainst;
    r.FiveWicketBags = b.fiveWicketBags;
  }
  r.AtBats = player.atBats;
  r.NotOuts = player.notOuts;
  r.TotalRuns = player.totalRuns;
  r.StrikeRate = player.strikeRate;
  // Needs at bats, not outs, runs and strike rate in place: the average comes from the first
  // three, and the balls faced also use the strike rate.
  RecomputeBatting(r);
  r.HighScore = player.highScore;
  r.HighScoreLocation = player.highScoreLocation;
  r.HighScoreAgainst = player.highScoreAgainst;
  // The star needs both the flag and a not-out on record: with notOuts 0, a true flag still stores
  // a blank.
  r.HighScoreNotOut = player.highScoreNotOut && r.NotOuts > 0 ? '*' : ' ';
  r.Fifties = player.fifties;
  r.Hundreds = player.hundreds;
  r.Catches = player.catches;
  if (IsKeeperStyle(r.Style)) r.Stumpings = player.stumpings;
}

std::optional<NewTeamWriter> NewTeamWriter::Begin(std::string_view base, NewFileWrite how) {
  // A name DOS could not create (empty, a device, a path) gives no file.
  std::optional<DosFile> file = CreateDosFile(std::string(base) + ".DAT", how);
  if (!file) return std::nullopt;
  return NewTeamWriter(std::move(*file), base);
}

// A record carries no slot number here; its place in the file is simply the order of the calls, so
// slot 1 must be added first.
void NewTeamWriter::AddRecord(const TeamRecord& record) {
  AppendBytes(file_, std::span<const std::uint8_t>(RecordBytes(record), kTeamRecordSize));
}

void NewTeamWriter::Finish() { FinishDosFile(file_); }

namespace {

TeamInMemory NewTeamOf(std::string_view base, int slots) {
  return {std::string(base) + ".DAT", NewTeamSquad(), slots, true};
}

}  // namespace

TeamInMemory WriteQuickTeam(NewTeamWriter& writer, int slots) {
  TeamInMemory made = NewTeamOf(writer.Base(), slots);
  TeamRecord& team = made.Squad[1];
  team.SquadSize = static_cast<std::int16_t>(slots);
  team.ClubName = "Team One";
  team.Season = "1998";
  SetNewTeamBbsValues(team, writer.Base());
  // Only the used slots reach the file: with slots 12, records 1 to 12 are written and the later
  // elements stay blank in memory.
  for (int i = 1; i <= slots; ++i) writer.AddRecord(made.Squad[i]);
  writer.Finish();
  return made;
}

std::optional<TeamInMemory> CreateQuickTeam(std::string_view base, int slots) {
  std::optional<NewTeamWriter> writer = NewTeamWriter::Begin(base);
  if (!writer) return std::nullopt;
  return WriteQuickTeam(*writer, slots);
}

std::optional<TeamInMemory> CreateFullTeam(std::string_view base, const NewTeamHistory& history,
                                           std::span<const NewPlayer> players) {
  std::optional<NewTeamWriter> writer = NewTeamWriter::Begin(base, NewFileWrite::RecordByRecord);
  if (!writer) return std::nullopt;
  const int n = static_cast<int>(players.size());
  TeamInMemory made = NewTeamOf(base, n);
  SetNewTeamBbsValues(made.Squad[1], base);
  // Must come before the loop, whose first pass already writes record 1 with the team-wide values
  // in it.
  SetNewTeamHistory(made.Squad[1], history, n);
  for (int p = 1; p <= n; ++p) {
    // Players count from 0 and slots from 1, so players[0] fills slot 1 and, with 12 players,
    // players[11] fills slot 12.
    SetNewPlayer(made.Squad[p], players[static_cast<std::size_t>(p - 1)]);
    writer->AddRecord(made.Squad[p]);
  }
  writer->Finish();
  return made;
}
