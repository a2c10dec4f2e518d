// The interactive run finishes a save a crash left in a journal and says
// so on the terminal once the screen is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/journal/journal.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace {

TEST(RecoveryE2eTest, TheRecoveryLineComesAfterTheScreenIsGone) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("stump-recovery-e2e-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease")}, "Lions CC");
  const Bytes old = ReadBytes(dir / "LIONS.DAT");
  Bytes fresh = old;
  fresh[0] ^= 1;
  WriteBytes(dir / ".LIONS.DAT.journal",
             EncodeJournal(WithBase({"LIONS.DAT", fresh.size(), {{0, fresh}}}, old)));

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
  EXPECT_EQ(ReadBytes(dir / "LIONS.DAT"), fresh);
  EXPECT_EQ(tmux.ScreenDump().find("interrupted save"), std::string::npos)
      << "said inside the screen";
  ASSERT_TRUE(QuitToDos(tmux));
  EXPECT_TRUE(tmux.WaitForText("stumpmaint: finished an interrupted save of LIONS.DAT"))
      << tmux.ScreenDump();
  std::filesystem::remove_all(dir);
}

}  // namespace
