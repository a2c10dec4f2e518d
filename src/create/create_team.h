// Main-menu key C: a new team file with every player's career entered.
#pragma once

void CreateNewTeam();

// The bowling questions of a Bowler or All Rounder in slot, one after another
// at column 1 of row; the row is left clear.
void EnterBowlingFigures(int slot, int row);
