#include "create/erase_team_file.h"

// Not built yet: the menu simply shows again.
void EraseTeamFile() {}
