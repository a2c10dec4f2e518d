// The team command works on a team of its own: the screens' team and file
// name are the same after it as before.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_child.h"
#include "core/files/fault_points.h"
#include "core/team/team_file.h"
#include "support/crash_points.h"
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

// A save that cuts a file longer than a team (20 records of a squad of 12)
// killed at each of its calls: the next save of that team goes through and
// leaves no journal, whichever call the first was stopped at.
TEST_F(TeamCommandTest, KilledAtEachCallOfACutTheNextSaveGoesThrough) {
  std::vector<TeamRecord> twenty(20, MakePlayer("Long Stay"));
  WriteTeamFile("BIG.DAT", twenty, "Big Club", 12);
  const Bytes old = ReadBytes("BIG.DAT");
  // Each run starts from the same directory, so it makes the same calls.
  const auto lay = [&old] {
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry);
    WriteBytes("BIG.DAT", old);
    WriteText("CONFIG.PVL", "Big BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
    WriteText("SYSTEM.PVL", "10\r\n210\r\n");
  };
  lay();
  const auto save = [] {
    if (RunCommandLine({"team", "BIG.DAT", "--games-left", "6"}) != 0) throw std::runtime_error("refused");
  };
  SetMostBytesPerWrite(4096);
  const int calls = CountCalls(save);
  ASSERT_GT(calls, 8);
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(calls));
    lay();
    ASSERT_TRUE(KilledAtCall(save, n));
    // The next run, a process of its own as it would be.
    ASSERT_EQ(RunInChild([] {
                if (RunCommandLine({"team", "BIG.DAT", "--games-left", "7"}) != 0) throw 1;
              }),
              0);
    EXPECT_FALSE(std::filesystem::exists(".BIG.DAT.journal"));
    const std::vector<TeamRecord> saved = ReadTeamFile("BIG.DAT");
    ASSERT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved[0].GamesLeftToday, 7);
    EXPECT_EQ(saved[11].PlayerName.View(), "Long Stay");
  }
  SetMostBytesPerWrite(0);
}

}  // namespace
