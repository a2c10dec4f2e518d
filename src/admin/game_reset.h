// Settings key R: puts the whole game back to its starting state.
#pragma once

#include <string_view>

// Asks first; returns the upper-cased answer key, which the settings menu
// goes on to test as a menu key.
int ResetWholeGame();

// Deletes a file that is known to exist; one that cannot be deleted ends the
// run with the run-time error report, as every unguarded file step does.
void DeleteOrFail(std::string_view name);

// Whether a team's MessageFile value may be deleted: a plain DOS name in the
// current directory with the extension MSG, so that no typed or stored value
// can reach a team file, the settings or a path.
bool IsDeletableMessageFile(std::string_view name);
