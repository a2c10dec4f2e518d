// The derived figures of one record (averages, balls faced, economy rate)
// from its entered ones, on any record rather than an element of Squad, so
// a merged record can be put right too.
#pragma once

#include "core/team_record.h"

void RecomputeBattingOf(TeamRecord& r);
void RecomputeBowlingOf(TeamRecord& r);
