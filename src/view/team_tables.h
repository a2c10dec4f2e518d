// The display's two tables as lines of text, without a screen: what D shows
// and what a script prints for the same team.
#pragma once

#include <string>
#include <vector>

#include "core/team/team_file.h"

// Where each table's lines come in colour on the screen.
inline constexpr std::size_t kTableHeaderLine = 1;   // white: season, club
inline constexpr std::size_t kTableHeadingLine = 3;  // green, hyphens below in yellow

// A table from its empty first line through its last player row: the empty
// line, the season and club, an empty line, the heading, its hyphens, then
// one row per listed player, in the order SortSquad gives squad[1..count].
// The squad is a copy: the caller's is not reordered.
std::vector<std::string> BattingTableLines(const TeamRecord& header, SquadArray squad, int count);
// Bowlers and all-rounders only, lowest average first.
std::vector<std::string> BowlingTableLines(const TeamRecord& header, SquadArray squad, int count);

// The players each table lists, in its order: squad[1..count] sorted in
// place as the table sorts it, the empty slots (and for bowling the
// batsmen and wicket-keepers) left out.
std::vector<const TeamRecord*> BattingTablePlayers(SquadArray& squad, int count);
std::vector<const TeamRecord*> BowlingTablePlayers(SquadArray& squad, int count);

// True when a must be listed before b.
using ListedBefore = bool (*)(const TeamRecord& a, const TeamRecord& b);
bool BattingBefore(const TeamRecord& a, const TeamRecord& b);  // higher average first
bool BowlingBefore(const TeamRecord& a, const TeamRecord& b);  // lower average first

// Quicksort of squad[low..high] in place with the middle element as pivot.
// Not stable: players with equal averages end up wherever its swaps put
// them, and the game's sysops know the tables in that order.
void SortSquad(SquadArray& squad, int low, int high, ListedBefore before);
