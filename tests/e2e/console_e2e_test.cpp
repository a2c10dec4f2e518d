// The real ncurses backend inside tmux: what the console model holds is what
// the terminal shows, keys arrive as the console's codes, and the terminal is
// restored however the program ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/tmux_harness.h"

namespace {

class ConsoleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("stump-console-e2e-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// The harness itself: the colour parser and the exit status every other
// end-to-end test relies on.
TEST_F(ConsoleE2eTest, HarnessReadsColoursGlyphsAndExitStatus) {
  TmuxSession tmux("printf '\\033[32mab\\033[1;33mc\\033[0;5;91md\\033[0m\\342\\224\\202\\n'; exit 3",
                   dir);
  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 3);
  EXPECT_EQ(status->signal, 0);
  EXPECT_EQ(tmux.Row(1), "abcd\u2502");
  const auto cells = tmux.Cells();
  ASSERT_EQ(cells.size(), 25u);
  EXPECT_EQ(cells[0].size(), 80u);
  EXPECT_EQ(cells[0][0].DosColour(), 2);   // green
  EXPECT_EQ(cells[0][2].DosColour(), 14);  // bold brown = yellow
  EXPECT_FALSE(cells[0][2].blink);
  EXPECT_EQ(cells[0][3].DosColour(), 12);  // bright red
  EXPECT_TRUE(cells[0][3].blink);
  EXPECT_EQ(cells[0][4].glyph, "\u2502");
  EXPECT_EQ(cells[0][4].DosColour(), -1);
}

}  // namespace
