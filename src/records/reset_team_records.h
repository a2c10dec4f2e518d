// Main-menu key R: clears the team's record partnerships and best performances.
#pragma once

void ResetTeamRecords();
