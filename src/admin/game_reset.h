// Settings key R: puts the whole game back to its starting state.
#pragma once

void ResetWholeGame();
