#include "shell/team_listing.h"

// Not built yet: the menu simply shows again.
void ShowTeamsOnDisk() {}
