#include "create/create_team.h"

// Not built yet: the menu simply shows again.
void CreateNewTeam() {}
