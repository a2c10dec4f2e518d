// config beside a game that is rewriting CONFIG.PVL: an empty text read in
// the game's cut-then-write gap is never written back as day 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/files/settled_text.h"
#include "support/game_dir.h"

namespace {

using ConfigCommandTest = GameDirTest;

int RunLine(std::vector<std::string> args) {
  args.insert(args.begin(), "stumpmaint");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  testing::internal::CaptureStdout();
  const Invocation invocation = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "1");
  const int status = invocation.command ? invocation.command() : invocation.exitStatus.value_or(-1);
  testing::internal::GetCapturedStdout();
  return status;
}

TEST_F(ConfigCommandTest, AnEmptyTextTheGameCompletesInTimeIsNotWrittenBackAsDayZero) {
  WriteText("CONFIG.PVL", "");  // cut by the game, its text still to come
  int pauses = 0;
  SetSettlePause([&pauses](std::chrono::milliseconds) {
    if (++pauses == 4) WriteText("CONFIG.PVL", "Game BBS\r\n3\r\n14\r\n927\r\n 0.0000000000E+00\r\n");
  });
  EXPECT_EQ(RunLine({"config", "--bbs-name", "X", "--max-games", "5", "--grace-days", "9"}), 0);
  EXPECT_EQ(ReadText("CONFIG.PVL"), "X\r\n5\r\n9\r\n927\r\n 0.0000000000E+00\r\n");
  EXPECT_LE(pauses * kSettlePause, kMostSettleWait);
}

}  // namespace
