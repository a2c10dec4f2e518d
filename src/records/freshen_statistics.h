// Main-menu key F: the team's own history figures.
#pragma once

void FreshenTeamStatistics();
