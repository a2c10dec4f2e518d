// What the screens of full and quick team creation share: the prompt for
// the new team file.
#pragma once

#include "create/team_creation.h"

// Draws the screen, reads the base name on the line it leaves open and
// begins base + ".DAT"; a name that cannot be created brings the screen back.
NewTeamWriter AskNewTeamFile(void (*drawScreen)(), NewFileWrite how);
