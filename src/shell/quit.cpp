#include "shell/quit.h"

// Not built yet: the menu simply shows again.
void QuitUtility() {}
