#include "shell/team_selection.h"

// Not built yet.
void SelectTeamAtStart() {}
void LoadNewTeam() {}
