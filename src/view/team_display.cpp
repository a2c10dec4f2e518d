#include "view/team_display.h"

#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/input.h"
#include "console/number_format.h"
#include "core/team_file.h"
#include "screens/player_style.h"
#include "screens/screen_parts.h"

namespace {

void WriteTableTop(const TeamRecord& header, std::string_view suffix, std::string_view heading,
                   std::size_t hyphens) {
  ClrScr();
  TextColor(kWhite);
  WriteLn();
  WriteLn(header.Season.String() + " " + header.ClubName.String() + std::string(suffix));
  WriteLn();
  WriteTitle(heading, 0, hyphens);
}

void WriteTableEnd(std::string_view prompt) {
  WriteLn();
  WriteKeyPrompt(prompt);
  WaitEnter();
}

std::string NameColumn(const TeamRecord& player) {
  const std::string_view name = player.PlayerName.View();
  return std::string(name) + NamePad(name);
}

void WriteBattingRow(const TeamRecord& p) {
  const std::string_view label = StyleLabel(p.Style);
  WriteLn(NameColumn(p) + std::string(label) + TypePad(label) + FormatInt(p.GamesPlayed, 4) +
          FormatReal(p.HighScore, 4, 0) + p.HighScoreNotOut + FormatReal(p.AtBats, 5, 0) +
          FormatReal(p.NotOuts, 6, 0) + FormatReal(p.StrikeRate, 8, 2) +
          FormatReal(p.TotalRuns, 7, 0) + FormatReal(p.BattingAverage, 7, 2));
}

void WriteBowlingRow(const TeamRecord& p) {
  const std::string_view type = p.BowlingType.View();
  WriteLn(NameColumn(p) + std::string(type) + TypePad(type) + FormatReal(p.BestBowlWickets, 2, 0) +
          "/" + FormatReal(p.BestBowlRuns, 2, 0) + FormatReal(p.OversBowled, 5, 0) +
          FormatReal(p.WicketsTaken, 5, 0) + FormatReal(p.RunsConceded, 7, 0) +
          FormatReal(p.EconomyRate, 8, 2) + FormatReal(p.BowlingAverage, 8, 2));
}

bool IsEmptySlot(const TeamRecord& player) { return player.PlayerName == kEmptySlotName; }

}  // namespace

bool BattingBefore(const TeamRecord& a, const TeamRecord& b) {
  return a.BattingAverage.Value() > b.BattingAverage.Value();
}

bool BowlingBefore(const TeamRecord& a, const TeamRecord& b) {
  return a.BowlingAverage.Value() < b.BowlingAverage.Value();
}

void SortSquad(int low, int high, ListedBefore before) {
  int i = low;
  int j = high;
  const TeamRecord pivot = Squad[(low + high) / 2];
  do {
    while (before(Squad[i], pivot)) ++i;
    while (before(pivot, Squad[j])) --j;
    if (i <= j) {
      std::swap(Squad[i], Squad[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (low < j) SortSquad(low, j, before);
  if (i < high) SortSquad(i, high, before);
}

void DisplayTeam() {
  // Each table reads the file afresh, as the menu's load does: a short file
  // leaves the elements past its end as they were.
  LoadTeam();
  const TeamRecord header = Squad[1];
  WriteTableTop(header, "",
                "Player Name              Style        P   HS   Bats   NO    SR    Runs    Avr", 79);
  if (SquadCount >= 1) SortSquad(1, SquadCount, BattingBefore);
  for (int i = 1; i <= SquadCount; ++i)
    if (!IsEmptySlot(Squad[i])) WriteBattingRow(Squad[i]);
  WriteTableEnd("Press ENTER For Bowlers");

  LoadTeam();
  WriteTableTop(header, " Bowlers",
                "Bowler Name              Type        BB     O     W     R     E/R     Ave", 76);
  if (SquadCount >= 1) SortSquad(1, SquadCount, BowlingBefore);
  for (int i = 1; i <= SquadCount; ++i) {
    const TeamRecord& p = Squad[i];
    if (!IsEmptySlot(p) && IsBowlingStyle(p.Style)) WriteBowlingRow(p);
  }
  WriteTableEnd("Press ENTER To Continue");
}
