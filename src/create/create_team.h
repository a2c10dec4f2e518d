// Main-menu key C: a new team file with every player's career entered.
#pragma once

void CreateNewTeam();

#include "create/team_creation.h"

// The bowling questions of a Bowler or All Rounder, one after another at
// column 1 of row; the row is left clear.
NewBowling EnterBowlingFigures(int row);
