// The "Editing Individual Statistics" page of one squad slot.
#pragma once

// Edits slot 1..16 of Squad in memory, one figure per key, until Q; the
// caller saves the team.
void EditPlayer(int slot);

// The keyed bowling figures (I to M) of a Bowler or All Rounder, prompting
// on the given row. Whatever the key, the economy rate and bowling average
// are brought up to date.
void EditBowlingField(char key, int row, int slot);
