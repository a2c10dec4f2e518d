#include "edit/update_screen.h"

// Not built yet: the menu simply shows again.
void UpdateTeamScreen() {}
