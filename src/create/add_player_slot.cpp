#include "create/add_player_slot.h"

// Not built yet: the menu simply shows again.
void AddPlayerSlot() {}
