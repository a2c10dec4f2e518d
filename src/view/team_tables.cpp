/*
 * Sorts a squad by average and lays it out as fixed-width text, one string per screen line. Both
 * tables take the same path: the squad is sorted in place, players who do not belong are left out,
 * and the rest become rows under a shared five-line top. The player lists hold pointers into the
 * array they were given, so it must outlive them and not be sorted again while they are in use.
 */
#include "view/team_tables.h"

#include <string_view>
#include <utility>

#include "core/text/number_format.h"
#include "core/record/player_style.h"

namespace {

constexpr std::string_view kBattingHeading =
    "Player Name              Style        P   HS   Bats   NO    SR    Runs    Avr";
constexpr std::string_view kBowlingHeading =
    "Bowler Name              Type        BB     O     W     R     E/R     Ave";

std::vector<std::string> TableTop(const TeamRecord& header, std::string_view suffix,
                                  std::string_view heading, std::size_t hyphens) {
  // The order matters to the screen: the title must stay at index kTableHeaderLine and the heading
  // at kTableHeadingLine, or the colours land on the wrong lines.
  return {"", header.Season.String() + " " + header.ClubName.String() + std::string(suffix), "",
          std::string(heading), std::string(hyphens, '-')};
}

std::string NameColumn(const TeamRecord& player) {
  const std::string_view name = player.PlayerName.View();
  return std::string(name) + NamePad(name);
}

std::string BattingRow(const TeamRecord& p) {
  const std::string_view label = StyleLabel(p.Style);
  return NameColumn(p) + std::string(label) + TypePad(label) + FormatInt(p.GamesPlayed, 4) +
         FormatReal(p.HighScore, 4, 0) + p.HighScoreNotOut + FormatReal(p.AtBats, 5, 0) +
         FormatReal(p.NotOuts, 6, 0) + FormatReal(p.StrikeRate, 8, 2) +
         FormatReal(p.TotalRuns, 7, 0) + FormatReal(p.BattingAverage, 7, 2);
}

std::string BowlingRow(const TeamRecord& p) {
  const std::string_view type = p.BowlingType.View();
  return NameColumn(p) + std::string(type) + TypePad(type) + FormatReal(p.BestBowlWickets, 2, 0) +
         "/" + FormatReal(p.BestBowlRuns, 2, 0) + FormatReal(p.OversBowled, 5, 0) +
         FormatReal(p.WicketsTaken, 5, 0) + FormatReal(p.RunsConceded, 7, 0) +
         FormatReal(p.EconomyRate, 8, 2) + FormatReal(p.BowlingAverage, 8, 2);
}

bool IsEmptySlot(const TeamRecord& player) { return player.PlayerName == kEmptySlotName; }

}  // namespace

// Strictly greater, so equal averages give false. SortSquad's scans stop at the pivot because of
// that; with >= they could run off the array.
bool BattingBefore(const TeamRecord& a, const TeamRecord& b) {
  return a.BattingAverage.Value() > b.BattingAverage.Value();
}

bool BowlingBefore(const TeamRecord& a, const TeamRecord& b) {
  return a.BowlingAverage.Value() < b.BowlingAverage.Value();
}

void SortSquad(SquadArray& squad, int low, int high, ListedBefore before) {
  int i = low;
  int j = high;
  // A copy, because the swaps below may move the middle element while it is still being compared
  // against.
  const TeamRecord pivot = squad[(low + high) / 2];
  do {
    while (before(squad[i], pivot)) ++i;
    while (before(pivot, squad[j])) --j;
    // Equality counts too: when i and j meet, both must step on or the loop would not end. Batting
    // averages 10, 30, 20 have pivot 30; one swap gives 30, 10, 20 with i = 2 and j = 1, and
    // sorting 2..3 finishes it.
    if (i <= j) {
      std::swap(squad[i], squad[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (low < j) SortSquad(squad, low, j, before);
  if (i < high) SortSquad(squad, i, high, before);
}

std::vector<const TeamRecord*> BattingTablePlayers(SquadArray& squad, int count) {
  // SortSquad compares before it tests its bounds, so an empty squad must not reach it.
  if (count >= 1) SortSquad(squad, 1, count, BattingBefore);
  std::vector<const TeamRecord*> players;
  for (int i = 1; i <= count; ++i)
    if (!IsEmptySlot(squad[i])) players.push_back(&squad[i]);
  return players;
}

std::vector<const TeamRecord*> BowlingTablePlayers(SquadArray& squad, int count) {
  if (count >= 1) SortSquad(squad, 1, count, BowlingBefore);
  std::vector<const TeamRecord*> players;
  // Non-bowlers are dropped after the sort, not before: with them gone first, the unstable sort
  // could order bowlers of equal average differently.
  for (int i = 1; i <= count; ++i)
    if (!IsEmptySlot(squad[i]) && IsBowlingStyle(squad[i].Style)) players.push_back(&squad[i]);
  return players;
}

std::vector<std::string> BattingTableLines(const TeamRecord& header, SquadArray squad, int count) {
  std::vector<std::string> lines = TableTop(header, "", kBattingHeading, 79);
  for (const TeamRecord* player : BattingTablePlayers(squad, count))
    lines.push_back(BattingRow(*player));
  return lines;
}

std::vector<std::string> BowlingTableLines(const TeamRecord& header, SquadArray squad, int count) {
  std::vector<std::string> lines = TableTop(header, " Bowlers", kBowlingHeading, 76);
  for (const TeamRecord* player : BowlingTablePlayers(squad, count))
    lines.push_back(BowlingRow(*player));
  return lines;
}
