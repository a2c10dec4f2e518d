// A loaded team in a fresh game directory, as the main menu leaves it before
// it runs one of the team-record screens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/team/team_file.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

inline constexpr const char* kTeamFile = "TEAM.DAT";

// Records that differ from one another, so a record written to the wrong
// place or dropped shows in the file.
inline std::vector<TeamRecord> NumberedPlayers(int count) {
  std::vector<TeamRecord> records;
  for (int i = 1; i <= count; ++i) {
    TeamRecord r = MakePlayer("Player " + std::to_string(i), static_cast<std::uint8_t>(1 + i % 4));
    r.Catches = static_cast<std::int16_t>(i);
    records.push_back(r);
  }
  return records;
}

class RecordsTest : public GameDirTest {
 protected:
  void LoadFixture(const std::vector<TeamRecord>& records, int squadSize = 0) {
    WriteTeamFile(kTeamFile, records, "Test Club", squadSize);
    TeamFileName = kTeamFile;
    LoadTeam(state.team, files);
    ASSERT_TRUE(TeamLoaded(state.team));
  }

  // The screen as it was when step i of the script began.
  const ScreenModel& Seen(std::size_t i) {
    if (i >= script.seen.size()) {
      ADD_FAILURE() << "no screen was seen at step " << i;
      return CurrentScreen();
    }
    return script.seen[i];
  }

  // Runs the screen and checks it left on its own, with the script used up.
  template <typename F>
  void Run(F&& screen) {
    EXPECT_EQ(RunUntilScriptEnds(screen), ScriptRun::Finished) << ScreenDump(CurrentScreen());
    EXPECT_TRUE(script.Finished());
  }
};
