// Main-menu key C: a new team file with every player's career entered.
#pragma once

void CreateNewTeam();
