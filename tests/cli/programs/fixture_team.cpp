// Writes the team file a command-line case's JSON fixture stands for:
//   fixture_team FIXTURE.json NAME.DAT
// Exits 1 naming the fault when the fixture is not a sound team.
#include <cstdio>

#include "support/fixture_team.h"
#include "support/game_dir.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fixture_team FIXTURE.json NAME.DAT\n");
    return 2;
  }
  const FixtureTeam team = TeamFromFixtureJson(ReadText(argv[1]));
  if (!team.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], team.error.c_str());
    return 1;
  }
  WriteRecords(argv[2], team.records);
  return 0;
}
