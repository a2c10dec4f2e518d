// Choosing the team file to work on: at start-up, and with main-menu key L.
#pragma once

void SelectTeamAtStart();
void LoadNewTeam();
