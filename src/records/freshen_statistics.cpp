#include "records/freshen_statistics.h"

// Not built yet: the menu simply shows again.
void FreshenTeamStatistics() {}
