// Main-menu key E: deletes a team file other than the loaded one.
#pragma once

void EraseTeamFile();
