/*
 * Owns the single state record and exposes its parts as global references.
 */
#include "core/program_state.h"

namespace {

ProgramState state;

}  // namespace

SquadArray& Squad = state.squad;
int& SquadCount = state.squadCount;
std::string& TeamFileName = state.teamFileName;
BbsConfigValues& BbsConfig = state.bbsConfig;

ProgramState& Program() { return state; }

// Assigns into the same object, so those references stay valid.
void ResetProgramState() { state = ProgramState{}; }
