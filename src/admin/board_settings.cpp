#include "admin/board_settings.h"

// Not built yet: the menu simply shows again.
void EditBoardSettings() {}
