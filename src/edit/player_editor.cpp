#include "edit/player_editor.h"

// Not built yet.
void EditPlayer(int) {}
