#include "records/team_bbs_info.h"

// Not built yet: the menu simply shows again.
void EditTeamBbsInfo() {}
