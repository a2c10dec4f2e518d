// Main-menu key B: the loaded team's manager and game-day values.
#pragma once

void EditTeamBbsInfo();
