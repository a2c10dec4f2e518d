#include "create/quick_create.h"

// Not built yet: the menu simply shows again.
void QuickCreateTeam() {}
