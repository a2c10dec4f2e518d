#include "shell/splash.h"

// Not built yet: the menu simply shows again.
void ShowSplash() {}
