#include "view/squad_check.h"

// Not built yet: the menu simply shows again.
void CheckSquadComposition() {}
