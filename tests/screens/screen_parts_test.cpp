/*
 * Checks the guard that stands before changes to a team. When the loaded file is not a team,
 * RequireTeamLoaded shows a message, waits for a key and returns false; with a team loaded it
 * returns true without reading a key.
 */
#include "screens/screen_parts.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "core/team/team_file.h"
#include "support/game_dir.h"

namespace {

using NoTeamMessage = GameDirTest;

TEST_F(NoTeamMessage, NonTeamFileRefusesChangesAfterAKey) {
  WriteText("CONFIG.PVL", "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n");
  TeamFileName = "CONFIG.PVL";
  // Loading a settings file as a team is let through here; the refusal comes from
  // RequireTeamLoaded below.
  LoadTeam(state.team, files);
  script.Key('x');

  EXPECT_FALSE(RequireTeamLoaded(state.team));

  ASSERT_EQ(script.seen.size(), 1u);
  EXPECT_EQ(RowText(script.seen[0], 2), "Not a team file - nothing to change");
  EXPECT_EQ(RowText(script.seen[0], 4), "Press ANY key to continue");
  EXPECT_EQ(AttrAt(script.seen[0], 1, 4), kLightRed);
  // The one queued key was used up, so the message did wait for it.
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(ReadText("CONFIG.PVL"), "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n");
}

TEST_F(NoTeamMessage, LoadedTeamPassesWithoutAWait) {
  WriteTeamFile("TEAM1.DAT", {MakePlayer("Alf Stokes")});
  TeamFileName = "TEAM1.DAT";
  LoadTeam(state.team, files);
  EXPECT_TRUE(RequireTeamLoaded(state.team));
  EXPECT_TRUE(script.seen.empty());
}

}  // namespace
