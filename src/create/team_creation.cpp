#include "create/team_creation.h"

#include "core/text/dos_text.h"
#include "core/record/player_style.h"

std::string MessageFileName(std::string_view base) { return UpperAscii(base) + ".MSG"; }

void ClearSlotForNewTeam(int i) { Squad[i] = BlankRecord(); }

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

void SetNewPlayer(int slot, const NewPlayer& player) {
  TeamRecord& r = Squad[slot];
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
    RecomputeBowling(slot);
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
  RecomputeBatting(slot);
  r.HighScore = player.highScore;
  r.HighScoreLocation = player.highScoreLocation;
  r.HighScoreAgainst = player.highScoreAgainst;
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

void NewTeamWriter::AddRecord(const TeamRecord& record) {
  AppendBytes(file_, std::span<const std::uint8_t>(RecordBytes(record), kTeamRecordSize));
}

void NewTeamWriter::Finish() { FinishDosFile(file_); }

void WriteQuickTeam(NewTeamWriter& writer, int slots) {
  SquadCount = slots;
  for (int i = 1; i <= slots; ++i) ClearSlotForNewTeam(i);
  TeamRecord& team = Squad[1];
  team.SquadSize = static_cast<std::int16_t>(slots);
  team.ClubName = "Team One";
  team.Season = "1998";
  SetNewTeamBbsValues(team, writer.Base());
  for (int i = 1; i <= slots; ++i) writer.AddRecord(Squad[i]);
  writer.Finish();
}

bool CreateQuickTeam(std::string_view base, int slots) {
  std::optional<NewTeamWriter> writer = NewTeamWriter::Begin(base);
  if (!writer) return false;
  WriteQuickTeam(*writer, slots);
  return true;
}

bool CreateFullTeam(std::string_view base, const NewTeamHistory& history,
                    std::span<const NewPlayer> players) {
  for (int i = 1; i <= kMaxSquad; ++i) ClearSlotForNewTeam(i);
  std::optional<NewTeamWriter> writer = NewTeamWriter::Begin(base, NewFileWrite::RecordByRecord);
  if (!writer) return false;
  const int n = static_cast<int>(players.size());
  SquadCount = n;
  SetNewTeamBbsValues(Squad[1], base);
  SetNewTeamHistory(Squad[1], history, n);
  for (int p = 1; p <= n; ++p) {
    SetNewPlayer(p, players[static_cast<std::size_t>(p - 1)]);
    writer->AddRecord(Squad[p]);
  }
  writer->Finish();
  return true;
}
