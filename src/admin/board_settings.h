// Main-menu key S: the board settings, the game length and the way to the complete reset.
#pragma once

void EditBoardSettings();
