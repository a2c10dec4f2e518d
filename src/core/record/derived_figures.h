// The derived figures of one record (averages, balls faced, economy rate)
// from its entered ones, on any record rather than an element of Squad, so
// a merged record can be put right too.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "core/record/team_record.h"

void RecomputeBatting(TeamRecord& r);
void RecomputeBowling(TeamRecord& r);

// Each derived figure and the fields the two functions above work it out
// from, by their names in the record.
struct DerivedFigure {
  std::string_view name;
  std::array<std::string_view, 3> inputs;  // "" where fewer
};
std::span<const DerivedFigure> DerivedFigures();
