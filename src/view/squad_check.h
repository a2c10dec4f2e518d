// The squad composition check: the screen that reports the broken squad
// rules after an edit.
#pragma once

// "Team DATA File Has Errors!", then one block per broken rule of Squad.
void CheckSquadComposition();
