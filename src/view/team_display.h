// Main-menu key D: the batting and bowling tables of the loaded team.
#pragma once

#include "core/team_record.h"

// Reads the team file twice and never writes it; leaves Squad sorted for the
// bowling table, which the menu's reload puts right.
void DisplayTeam();

// True when a must be listed before b.
using ListedBefore = bool (*)(const TeamRecord& a, const TeamRecord& b);
bool BattingBefore(const TeamRecord& a, const TeamRecord& b);  // higher average first
bool BowlingBefore(const TeamRecord& a, const TeamRecord& b);  // lower average first

// Quicksort of Squad[low..high] in place with the middle element as pivot.
// Not stable: players with equal averages end up wherever its swaps put
// them, and the game's sysops know the tables in that order.
void SortSquad(int low, int high, ListedBefore before);
