// The team-record edits of B, R and F without their screens: plain changes
// to the record in memory, which the screens save as they leave.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

#include "core/team/team_file.h"

// B: the manager in upper case, cut to 60 characters; no name is "[Vacant]".
void SetManager(TeamRecord& team, std::string_view name);
void SetNeverDelete(TeamRecord& team, bool never);

// R: the record partnerships of the first ten records, one per wicket, even
// when the squad is shorter. The best batting and bowling are cleared with
// ClearTeamBestBatting and ClearTeamBestBowling.
void ResetPartnerships(SquadArray& squad);

// F: the team's own history figures, each under the key that edits it.
using TeamStatisticField = std::variant<Real6 TeamRecord::*, Integer TeamRecord::*,
                                        Str<30> TeamRecord::*, Str<70> TeamRecord::*>;
struct TeamStatistic {
  char key;
  std::string_view label;   // as the screen lists it
  std::string_view prompt;  // as the screen asks for it
  TeamStatisticField field;
};
// In screen order: A-D, E-J and K-P, then 1-4.
std::span<const TeamStatistic> TeamStatistics();
const TeamStatistic* FindTeamStatistic(int key);

// The statistic under the key set from a typed entry: a text keeps its
// first characters, a number is read as a prompt reads it (leading blanks
// skipped, the first word taken, whole numbers to their low 16 bits). False,
// and nothing changed, for an unknown key or an entry that is not a number.
bool SetTeamStatistic(TeamRecord& team, int key, std::string_view entry);
