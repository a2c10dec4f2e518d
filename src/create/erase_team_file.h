// Main-menu key E: deletes a team file other than the loaded one.
#pragma once

#include <string_view>

// loadedTeam: the loaded team's file name (TeamFileName).
void EraseTeamFile(std::string_view loadedTeam);
