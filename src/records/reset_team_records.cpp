#include "records/reset_team_records.h"

// Not built yet: the menu simply shows again.
void ResetTeamRecords() {}
