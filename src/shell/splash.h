// The title screen that fades in at start-up.
#pragma once

void ShowSplash();
