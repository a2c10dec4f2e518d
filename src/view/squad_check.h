// The squad composition check: the screen that reports the broken squad
// rules after an edit.
#pragma once

#include "core/team/team_file.h"

// "Team DATA File Has Errors!", then one block per broken rule of Squad.
void CheckSquadComposition(const SquadArray& Squad);
