#include "core/program_state.h"

#include "core/config.h"
#include "core/reset_journal.h"
#include "core/team_file.h"

void ResetProgramState() {
  ResetTeamState();
  ResetConfigState();
  ResetResetState();
}
