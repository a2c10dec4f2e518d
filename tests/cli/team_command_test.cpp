// The team command works on a team of its own: the screens' program-wide
// team and file name are the same after it as before.
#include <gtest/gtest.h>

#include <array>

#include "cli/command_line.h"
#include "core/team_file.h"
#include "support/game_dir.h"

namespace {

using TeamCommandTest = GameDirTest;

TEST_F(TeamCommandTest, SetsTheFileAndLeavesTheScreensTeamAlone) {
  WriteTeamFile("TIGERS.DAT", {MakePlayer("Tiger 1"), MakePlayer("Tiger 2")}, "Tigers");
  TeamFileName = "lions.dat";
  // The screens' side gets values unlike the file's, a Lion for a Tiger and a count of 5 against
  // two records written, so a load into the shared variables would show.
  Squad[1] = MakePlayer("Lion 1");
  Squad[1].ClubName = "Lions";
  SquadCount = 5;
  // A copy of the whole record's bytes, so the last check also catches a change in a field this
  // test never names.
  const Bytes screens(RecordBytes(Squad[1]), RecordBytes(Squad[1]) + kTeamRecordSize);

  // The name is in lower case though the test wrote TIGERS.DAT, so the run also covers a name
  // whose case differs.
  std::array<char*, 5> argv = {const_cast<char*>("stumpmaint"), const_cast<char*>("team"),
                               const_cast<char*>("tigers.dat"),
                               const_cast<char*>("--games-left"), const_cast<char*>("3")};
  const Invocation invocation = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "1");
  ASSERT_FALSE(invocation.exitStatus);
  // Both checks must end the test on failure, as there would be no command to call.
  ASSERT_TRUE(invocation.command);
  EXPECT_EQ(invocation.command(), 0);

  const std::vector<TeamRecord> saved = ReadTeamFile("TIGERS.DAT");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].GamesLeftToday, 3);
  EXPECT_EQ(TeamFileName, "lions.dat");
  EXPECT_EQ(SquadCount, 5);
  EXPECT_EQ(Bytes(RecordBytes(Squad[1]), RecordBytes(Squad[1]) + kTeamRecordSize), screens);
}

}  // namespace
