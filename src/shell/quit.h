// Main-menu key Q: saves the settings and says goodbye.
#pragma once

void QuitUtility();
