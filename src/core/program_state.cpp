/*
 * Calls three resets in turn: team, settings, then complete reset.
 */
#include "core/program_state.h"

#include "core/team/config.h"
#include "core/reset/reset_journal.h"
#include "core/team/team_file.h"

void ResetProgramState() {
  ResetTeamState();
  ResetConfigState();
  ResetResetState();
}
