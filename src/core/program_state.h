// The program-wide state, each part kept by the unit it belongs to: the
// team in memory and its file name (core/team/team_file.h), the board's
// settings (core/team/config.h) and the complete reset's notes
// (core/reset/reset_journal.h). One reset puts a whole run back to its start, so
// nothing a test or a fuzz run leaves in memory reaches the next.
#pragma once

void ResetProgramState();
