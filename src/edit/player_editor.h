// The "Editing Individual Statistics" page of one squad slot.
#pragma once

#include "core/record/team_record.h"

// Edits the player of squad slot 1..16 in memory, one figure per key, until
// Q; the caller saves the team.
void EditPlayer(TeamRecord& player, int slot);

// The keyed bowling figures (I to M) of a Bowler or All Rounder, prompting
// on the given row. Whatever the key, the economy rate and bowling average
// are brought up to date.
void EditBowlingField(char key, int row, TeamRecord& player);
