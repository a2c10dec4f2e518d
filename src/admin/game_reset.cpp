#include "admin/game_reset.h"

// Not built yet: the menu simply shows again.
void ResetWholeGame() {}
