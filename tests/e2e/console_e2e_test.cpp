// The real terminal backend inside tmux: what the console model holds is what
// the terminal shows, keys arrive as the console's codes, and the terminal is
// restored however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "console/console.h"
#include "e2e/tmux_harness.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the terminal type can show: colours, or only bold for the bright ones.
enum class Shows { kColours, kBoldOnly };

void ExpectDemoScreen(TmuxSession& tmux, Shows shows);

class ConsoleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "stump-console-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  const std::string demo = ShellQuote(CONSOLE_DEMO_PATH);
  std::filesystem::path dir;
};

// The harness itself: the colour parser and the exit status every other
// end-to-end test relies on.
TEST_F(ConsoleE2eTest, HarnessReadsColoursGlyphsAndExitStatus) {
  TmuxSession tmux(
      "printf '\\033[32mab\\033[1;33mc\\033[0;5;91md\\033[0m\\342\\224\\202\\n'; exit 3", dir);
  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 3);
  EXPECT_EQ(status->signal, 0);
  EXPECT_EQ(tmux.Row(1), "abcd\u2502");
  const auto cells = tmux.Cells();
  ASSERT_EQ(cells.size(), 25u);
  EXPECT_EQ(cells[0].size(), 80u);
  EXPECT_EQ(cells[0][0].DosColour(), kGreen);
  EXPECT_EQ(cells[0][2].DosColour(), kYellow);  // bold brown
  EXPECT_FALSE(cells[0][2].blink);
  EXPECT_EQ(cells[0][3].DosColour(), kLightRed);
  EXPECT_TRUE(cells[0][3].blink);
  EXPECT_EQ(cells[0][4].glyph, "\u2502");
  EXPECT_EQ(cells[0][4].DosColour(), -1);
}

// Also on terminals of 8 colours (bright ones bold), one in an environment
// that names no UTF-8 locale, on one without erase in the background colour
// (screen), and on one without colours at all.
TEST_F(ConsoleE2eTest, ScreenShowsTheModelsGlyphsColoursAndBlink) {
  const struct {
    std::string environment;
    Shows shows;
  } terminals[] = {
      {"", Shows::kColours},           {"TERM=xterm LC_ALL=C ", Shows::kColours},
      {"TERM=linux ", Shows::kColours}, {"TERM=screen ", Shows::kColours},
      {"TERM=vt100 ", Shows::kBoldOnly},
  };
  for (const auto& t : terminals) {
    SCOPED_TRACE(t.environment);
    TmuxSession tmux(t.environment + demo, dir);
    ExpectDemoScreen(tmux, t.shows);
  }
}

void ExpectDemoScreen(TmuxSession& tmux, Shows shows) {
  ASSERT_TRUE(tmux.WaitForText("Press a key"));
  const std::vector<std::string> expected = {
      "Console Demo", "------------", "Blinking Warning", "\u250C\u2500\u2510 \u00DF \u263A \u2302",
      "A yellow word", "Press a key", ""};
  const auto screen = tmux.Screen();
  ASSERT_EQ(screen.size(), 25u);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(screen[i], expected[i]) << "row " << i + 1;

  const struct {
    int x, y;
    int dos;
    bool blink;
  } cells[] = {
      {1, 1, kGreen, false}, {12, 1, kGreen, false}, {1, 2, kYellow, false},
      {1, 3, kRed, true},    {16, 3, kRed, true},    {1, 4, kWhite, false},
      {1, 5, kWhite, false}, {3, 5, kYellow, false}, {8, 5, kYellow, false},
      {10, 5, kWhite, false}, {1, 6, kLightRed, false},
  };
  const auto captured = tmux.Cells();
  const int background = shows == Shows::kColours ? kBlack : -1;
  for (const auto& c : cells) {
    const CapturedCell& cell = captured[c.y - 1][c.x - 1];
    if (shows == Shows::kColours) {
      EXPECT_EQ(cell.DosColour(), c.dos) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(cell.colour, -1) << c.x << "," << c.y;
      EXPECT_EQ(cell.bold, c.dos >= 8) << c.x << "," << c.y;
    }
    EXPECT_EQ(cell.blink, c.blink) << c.x << "," << c.y;
    EXPECT_EQ(cell.background, background) << c.x << "," << c.y;
  }
  EXPECT_EQ(captured[4][1].background, background);  // a written blank
  EXPECT_EQ(tmux.PaneFormat("#{cursor_x},#{cursor_y}"), "0,6");
}

// The key pressed at the demo's first wait, and the code it read; the key
// after it ends the run.
TEST_F(ConsoleE2eTest, KeysArriveAsTheConsolesCodes) {
  enum Sent { kName, kText, kBytes };
  const struct {
    std::string_view key;
    Sent sent;
    int code;
  } cases[] = {
      {"Up", kName, kKeyUp},
      {"Left", kName, kKeyLeft},
      {"PageDown", kName, kKeyPageDown},
      {"Delete", kName, kKeyDelete},
      {"F1", kName, kKeyFunction},
      {"F12", kName, kKeyFunction},
      {"C-Up", kName, kKeyFunction},
      {"\x1b[99~", kText, kKeyFunction},  // a sequence the terminal's entry lacks
      {"Escape", kName, kKeyEscape},
      {"M-d", kName, kKeyFunction},       // Alt and a letter: not Escape, then d
      {"M-Escape", kName, kKeyFunction},
      {"BSpace", kName, kKeyBackspace},
      {"Enter", kName, kKeyEnter},
      {"q", kText, 'q'},
      {"\u00DF", kText, 0xE1},           // typed as UTF-8, read as its code page byte
      {"\u2591", kText, 0xB0},
      {"\u20ACz", kText, 'z'},           // no byte for the euro sign: refused
      {"\u266Az", kText, 'z'},           // the glyph of 0x0D would pass for Enter
      {"ff", kBytes, kKeyFunction},       // never part of UTF-8
      {"e9", kBytes, kKeyFunction},       // Latin-1 e acute: a lead byte left alone
      {"80", kBytes, kKeyFunction},       // a trailing byte with no lead
      {"1b c3 a9", kBytes, kKeyFunction},  // Alt and a letter beyond ASCII
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    TmuxSession tmux(demo, dir);
    ASSERT_TRUE(tmux.WaitForText("Press a key"));
    if (c.sent == kText) {
      tmux.SendText(c.key);
    } else if (c.sent == kBytes) {
      tmux.SendBytes(c.key);
    } else {
      tmux.SendKeys({c.key});
    }
    ASSERT_TRUE(tmux.WaitForText("Press a key to end"));
    EXPECT_EQ(tmux.Row(7), "Key " + std::to_string(c.code));
    tmux.SendText("x");
    const auto status = tmux.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
  }
}

// However the run ends, the shell gets its terminal back as it was.
TEST_F(ConsoleE2eTest, TerminalIsRestoredOnEveryEnd) {
  const struct {
    std::string_view name;
    std::string_view keys;  // sent to end the run; empty: a signal by kill
    int signal;
  } cases[] = {
      {"orderly end", "ab", 0},
      {"Ctrl-C", "C-c", SIGINT},
      {"Ctrl-\\", "C-\\", SIGQUIT},
      {"SIGTERM", "", SIGTERM},
      {"SIGHUP", "", SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    for (const char* file : {"before", "code", "after"}) std::filesystem::remove(dir / file);
    // The pane is kept alive after the run: tmux forgets its modes once
    // the pane's process is gone.
    TmuxSession tmux("stty -g > before; " + demo + "; echo $? > code; stty -g > after; sleep 60",
                     dir);
    ASSERT_TRUE(tmux.WaitForText("Press a key"));
    EXPECT_EQ(tmux.PaneFormat("#{alternate_on}"), "1");
    if (c.signal == 0) {
      tmux.SendText("a");
      ASSERT_TRUE(tmux.WaitForText("Press a key to end"));
      tmux.SendText("b");
    } else if (!c.keys.empty()) {
      tmux.SendKeys({c.keys});
    } else {
      const int pid = tmux.WaitForProcess("console_demo");
      ASSERT_GT(pid, 0);
      ASSERT_EQ(kill(pid, c.signal), 0);
    }
    ASSERT_TRUE(tmux.WaitUntil([&] { return !FileText(dir / "after").empty(); }, "stty after"));
    EXPECT_EQ(FileText(dir / "code"), std::to_string(c.signal == 0 ? 0 : 128 + c.signal) + "\n");
    EXPECT_EQ(FileText(dir / "after"), FileText(dir / "before"));
    EXPECT_FALSE(FileText(dir / "before").empty());
    EXPECT_EQ(tmux.PaneFormat("#{alternate_on},#{cursor_flag},#{keypad_cursor_flag}"), "0,1,0");
    if (c.signal == 0) {
      // What the run showed last stays on the terminal, as on DOS.
      EXPECT_EQ(tmux.Row(1), "Console Demo");
      EXPECT_EQ(tmux.Row(7), "Key 97");
      EXPECT_EQ(tmux.CellAt(1, 1).DosColour(), kGreen);
      EXPECT_EQ(tmux.CellAt(1, 3).DosColour(), kRed);
      EXPECT_TRUE(tmux.CellAt(1, 3).blink);
      EXPECT_EQ(tmux.Row(4), "\u250C\u2500\u2510 \u00DF \u263A \u2302");
    }
  }
}

// A terminal that goes away (tmux killed, a dropped line) ends the run, also
// where the hangup signal is ignored, instead of leaving it spinning on a
// dead terminal.
TEST_F(ConsoleE2eTest, LostTerminalEndsTheRun) {
  for (const std::string prefix : {"", "trap '' HUP; "}) {
    SCOPED_TRACE(prefix);
    int pid = 0;
    {
      TmuxSession tmux(prefix + demo, dir);
      ASSERT_TRUE(tmux.WaitForText("Press a key"));
      pid = tmux.WaitForProcess("console_demo");
      ASSERT_GT(pid, 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + kE2eTimeout;
    const std::filesystem::path stat = "/proc/" + std::to_string(pid) + "/stat";
    while (std::filesystem::exists(stat) && FileText(stat).find(") Z") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(!std::filesystem::exists(stat) || FileText(stat).find(") Z") != std::string::npos)
        << "console_demo " << pid << " still running";
    if (std::filesystem::exists(stat) && FileText(stat).find(") Z") == std::string::npos) {
      kill(pid, SIGKILL);
    }
  }
}

TEST_F(ConsoleE2eTest, SmallTerminalShowsANoticeUntilResized) {
  TmuxSession tmux(demo, dir, 60, 20);
  ASSERT_TRUE(tmux.WaitForRow(1, "Please make the terminal at least 80x25"));
  EXPECT_EQ(tmux.Row(2), "");
  tmux.Resize(80, 24);
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.PaneFormat("#{pane_height}") == "24"; }, "resize"));
  ASSERT_TRUE(tmux.WaitForRow(1, "Please make the terminal at least 80x25"));
  tmux.Resize(100, 30);
  ASSERT_TRUE(tmux.WaitForRow(1, "Console Demo"));
  EXPECT_EQ(tmux.Row(6), "Press a key");
  EXPECT_EQ(tmux.CellAt(1, 1).DosColour(), kGreen);
}

}  // namespace
