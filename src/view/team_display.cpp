#include "view/team_display.h"

// Not built yet: the menu simply shows again.
void DisplayTeam() {}
