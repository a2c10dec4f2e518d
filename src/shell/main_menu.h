// The main menu loop and the whole run around it.
#pragma once

// Loads the current team, draws the menu, runs one command per key, until Q.
void MainMenuLoop();

// LoadConfig, the splash, the team choice, then the menu.
void RunUtility();
