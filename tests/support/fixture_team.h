// Team files of the command-line cases from their JSON fixtures: the shape
// an export writes ({"records": [{"GamesPlayed": 16, ...}, ...]}, a record's
// "_bytes" its exact bytes in hex). Built from the record's own field table
// and written apart from the import command on purpose, so that a fault of
// import does not hide in every case that starts from a team file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/record/team_record.h"

struct FixtureTeam {
  std::vector<TeamRecord> records;
  std::string error;  // "record N, field F: ..."; empty when the fixture is sound
};

// Every field must be there, by its exact name, with a value that fits it
// and texts in ASCII; a record with "_bytes" must show the same values in
// its fields as in those bytes, so that neither side can be edited alone.
FixtureTeam TeamFromFixtureJson(std::string_view text);
