// The real binary from start to quit: splash, team prompt, the menu showing
// the chosen club, the quit's exit code and settings file, the run-time
// error report, and the command-line options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "e2e/tmux_harness.h"
#include "support/game_dir.h"

namespace {

const std::string kCreatedConfig = "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n";

class ShellE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("stump-shell-e2e-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    dir = root / "game";
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::filesystem::path root;  // holds the game directory and captured output
  std::filesystem::path dir;
};

TEST_F(ShellE2eTest, PicksTheTeamShowsItsClubInWhiteAndQuitsWithExitCodeZero) {
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease"), MakePlayer("Al Edge")}, "Lions CC");
  const Bytes team = ReadBytes(dir / "LIONS.DAT");

  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(tmux.WaitForText("V 1.0"));
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), kCreatedConfig);
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForRow(6, "LIONS.DAT"));
  EXPECT_EQ(tmux.CellAt(1, 6).DosColour(), kLightMagenta);
  tmux.SendText("lions.dat");
  tmux.SendKeys({"Enter"});

  ASSERT_TRUE(tmux.WaitForRow(9, "                       Current Team : Lions CC"));
  for (int x = 39; x <= 46; ++x) EXPECT_EQ(tmux.CellAt(x, 9).DosColour(), kWhite) << x;
  EXPECT_EQ(tmux.CellAt(26, 11).DosColour(), kLightMagenta);
  EXPECT_EQ(tmux.CellAt(25, 6).DosColour(), kGreen);

  tmux.SendText("q");
  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  // The farewell stays on the terminal, though no key is read after it.
  EXPECT_EQ(tmux.Row(1), "Thanks for using this product") << tmux.ScreenDump();
  EXPECT_EQ(tmux.Row(4).rfind("send to ", 0), 0u) << tmux.ScreenDump();
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), "Your BBS Name\r\n1\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
  EXPECT_EQ(ReadBytes(dir / "LIONS.DAT"), team);
}

// The team file vanishes behind the utility's back: the next reload ends
// the run with the report on a restored terminal, and the settings file
// keeps what it held.
TEST_F(ShellE2eTest, ALostTeamFileEndsTheRunWithTheRuntimeErrorReport) {
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease")}, "Lions CC");
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH) + "; code=$?; stty -a > ../stty.txt; exit $code",
                   dir);
  ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
  std::filesystem::remove(dir / "LIONS.DAT");
  tmux.SendText("x");

  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 2);
  EXPECT_NE(tmux.ScreenDump().find("Runtime error 2 at "), std::string::npos) << tmux.ScreenDump();
  EXPECT_EQ(ReadText(dir / "CONFIG.PVL"), kCreatedConfig);
  const std::string stty = ReadText(root / "stty.txt");
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo"), std::string::npos) << stty;
}

// The line of the screen that holds the team file prompt, as typed so far.
std::string PromptRow(TmuxSession& tmux) {
  for (const auto& row : tmux.Screen()) {
    if (row.starts_with("Name of File to Load :")) return row;
  }
  return {};
}

// At the team prompt, input that is no character (bytes the terminal's
// UTF-8 has no place for, Alt keys) is not typed, the keys around it are;
// a lone Escape still clears the line.
TEST_F(ShellE2eTest, InputThatIsNoCharacterIsNotTypedAtAPrompt) {
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease")}, "Lions CC");
  WriteTeamFile(dir / "TIGERS.DAT", {MakePlayer("Ty Bails")}, "Tigers CC");
  const struct {
    std::string_view what;
    std::string_view before;
    std::string_view bytes;  // sent raw, in hexadecimal
    std::string_view key;    // or a tmux key name
    std::string_view kept;   // the typed line just after it
    std::string_view after;
  } cases[] = {
      {"a byte UTF-8 never holds", "LI", "ff", "", "LI", "ONS.DAT"},
      {"Latin-1 e acute and pound", "LI", "e9 a3", "", "LI", "ONS.DAT"},
      {"a lead byte cut short by a letter", "LI", "c3 4f", "", "LIO", "NS.DAT"},
      {"Alt and a letter", "LI", "", "M-x", "LI", "ONS.DAT"},
      {"a lone Escape", "TIGERS", "", "Escape", "", "LIONS.DAT"},
  };
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "TIGERS.DAT"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    tmux.SendText("l");
    ASSERT_TRUE(tmux.WaitForText("Name of File to Load :"));
    tmux.SendText(c.before);
    if (!c.bytes.empty()) {
      tmux.SendBytes(c.bytes);
    } else {
      tmux.SendKeys({c.key});
    }
    // Waits out the escape delay, so the next key is a key of its own.
    const std::string kept =
        "Name of File to Load :" + (c.kept.empty() ? "" : " " + std::string(c.kept));
    ASSERT_TRUE(tmux.WaitUntil([&] { return PromptRow(tmux) == kept; }, kept));
    tmux.SendText(c.after);
    ASSERT_TRUE(tmux.WaitUntil(
        [&] { return PromptRow(tmux) == "Name of File to Load : LIONS.DAT"; }, "the whole name"));
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForRow(9, "                       Current Team : Lions CC"));
    // Back to the other team for the next case.
    tmux.SendText("l");
    ASSERT_TRUE(tmux.WaitForText("Name of File to Load :"));
    tmux.SendText("TIGERS.DAT");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForRow(9, "                       Current Team : Tigers CC"));
  }
  ASSERT_TRUE(QuitToDos(tmux));
}

// Alt and a letter, or a stray byte, matches no command: the menu waits on
// for the next key.
TEST_F(ShellE2eTest, AltKeysAndStrayBytesRunNoCommandAtTheMenu) {
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease")}, "Lions CC");
  const struct {
    std::string_view key;    // a tmux key name
    std::string_view bytes;  // or raw bytes
  } cases[] = {{"M-q", ""}, {"M-d", ""}, {"", "ff"}, {"", "e9"}};
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + std::string(c.bytes));
    if (!c.bytes.empty()) {
      tmux.SendBytes(c.bytes);
    } else {
      tmux.SendKeys({c.key});
    }
    // The load command's prompt shows that the menu read this key itself.
    tmux.SendText("l");
    ASSERT_TRUE(tmux.WaitForText("Name of File to Load :"));
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForRow(9, "                       Current Team : Lions CC"));
  }
  ASSERT_TRUE(QuitToDos(tmux));
  EXPECT_EQ(ReadBytes(dir / "LIONS.DAT").size(), 1190u);
}

// Without a terminal to draw on, the run stops before it reads or writes any
// file and names the cause on standard error.
TEST_F(ShellE2eTest, WithoutAUsableTerminalTheRunEndsAtOnce) {
  const std::string program = ShellQuote(STUMPMAINT_PATH);
  const struct {
    std::string command;
    std::string cause;
  } cases[] = {
      {program + " </dev/null", "standard input is not a terminal"},
      {program + " >../out.txt", "standard output is not a terminal"},
      {"TERM=dumb " + program, "terminal type 'dumb' cannot move the cursor"},
      {"unset TERM; " + program, "TERM is not set"},
      {"TERM= " + program, "TERM is not set"},
      {"TERM=no-such-terminal " + program, "unknown terminal type 'no-such-terminal'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::filesystem::remove(root / "out.txt");
    TmuxSession tmux(c.command + " 2>../err.txt", dir);
    const auto status = tmux.WaitForExit(5s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(ReadText(root / "err.txt"), "stumpmaint: " + c.cause + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    if (std::filesystem::exists(root / "out.txt")) {
      EXPECT_EQ(ReadText(root / "out.txt"), "");
    }
    for (const auto& row : tmux.Screen()) EXPECT_EQ(row, "") << tmux.ScreenDump();
  }
}

// Over a slow line every byte of an echo is a delay: a typed character, or
// one taken back, costs itself and at most one colour change, not a redraw.
TEST_F(ShellE2eTest, TypedCharactersCostNoMoreThanTwelveBytesEach) {
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease")}, "Lions CC");
  TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(tmux.WaitForText("V 1.0"));
  tmux.SendText(" ");
  const std::string prompt = "Name of File to Load : ";
  ASSERT_TRUE(tmux.WaitForText("Name of File to Load :"));
  const std::filesystem::path wire = root / "wire.bytes";
  tmux.PipeOutput(wire);
  const std::string name = "LIONS.DAX";
  for (std::size_t typed = 1; typed <= name.size(); ++typed) {
    tmux.SendText(name.substr(typed - 1, 1));
    ASSERT_TRUE(tmux.WaitForText(prompt + name.substr(0, typed)));
  }
  tmux.SendKeys({"BSpace"});
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Screen()[7] == prompt + "LIONS.DA"; }, "Backspace"));
  tmux.PipeOutput({});
  const auto keys = static_cast<std::uintmax_t>(name.size() + 1);
  EXPECT_LE(std::filesystem::file_size(wire), 12 * keys) << ReadText(wire);
  EXPECT_EQ(tmux.CellAt(static_cast<int>(prompt.size()) + 1, 8).DosColour(), kLightMagenta);
}

// A VT100's strings carry delays ("$<2>") that only tputs may interpret;
// written raw they would show as text on the last screen.
TEST_F(ShellE2eTest, DelaysOfTheTerminalTypeNeverShow) {
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease")}, "Lions CC");
  TmuxSession tmux("TERM=vt100 " + ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
  ASSERT_TRUE(QuitToDos(tmux));
  // No alternate screen on a VT100: the farewell stays where it was drawn.
  const std::string dump = tmux.ScreenDump();
  EXPECT_NE(dump.find("|Thanks for using this product\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("|Comments and suggestions are very welcome\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("$<"), std::string::npos) << dump;
}

// The farewell is written once, at the top rows, on every terminal type:
// where there is no alternate screen (the Linux console, a VT100, ANSI) the
// screen the run drew last is what stays, with the cursor below it.
TEST_F(ShellE2eTest, TheFarewellStaysOnceAtTheTopOnEveryTerminalType) {
  WriteTeamFile(dir / "LIONS.DAT", {MakePlayer("Ada Crease")}, "Lions CC");
  for (const char* type : {"xterm-256color", "linux", "vt100", "ansi"}) {
    SCOPED_TRACE(type);
    TmuxSession tmux("TERM=" + std::string(type) + " " + ShellQuote(STUMPMAINT_PATH), dir);
    ASSERT_TRUE(StartAtMenu(tmux, "LIONS.DAT"));
    ASSERT_TRUE(QuitToDos(tmux));
    const std::vector<std::string> screen = tmux.Screen();
    ASSERT_EQ(screen.size(), 25u) << tmux.ScreenDump();
    const std::vector<std::string> top(screen.begin(), screen.begin() + 4);
    EXPECT_EQ(top, (std::vector<std::string>{"Thanks for using this product", "",
                                             "Comments and suggestions are very welcome",
                                             "send to sysop-tools@stumpshire.invalid"}))
        << tmux.ScreenDump();
    for (std::size_t row = 4; row < screen.size(); ++row)
      EXPECT_EQ(screen[row], "") << "row " << row + 1 << "\n" << tmux.ScreenDump();
    // After the three empty lines, where the shell's prompt goes.
    EXPECT_EQ(tmux.PaneFormat("#{cursor_x},#{cursor_y}"), "0,7");
    const std::vector<std::string> all = tmux.ScreenAndHistory();
    EXPECT_EQ(std::count(all.begin(), all.end(), "Thanks for using this product"), 1);
  }
}

// The test clock shortens only the tests' runs: without it the title waits
// its eleven half seconds before its last line.
TEST_F(ShellE2eTest, WithoutTheTestClockTheTitleTakesItsTime) {
  const auto start = std::chrono::steady_clock::now();
  TmuxSession tmux("env -u STUMPMAINT_TEST_WAIT_MS " + ShellQuote(STUMPMAINT_PATH), dir);
  ASSERT_TRUE(tmux.WaitForText("V 1.0", 20s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 5500ms);
}

// Without colours the fade is brightness alone: dark grey neither bold nor
// brighter than the light grey after it, then bold for white.
TEST_F(ShellE2eTest, TheTitleFadeNeverDarkensOnAMonochromeTerminal) {
  const std::filesystem::path wire = root / "wire.bytes";
  // The shell waits for a line, so every byte of the splash reaches the pipe.
  TmuxSession tmux("read go; TERM=vt100 " + ShellQuote(STUMPMAINT_PATH), dir);
  tmux.PipeOutput(wire);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("V 1.0", 20s));
  tmux.PipeOutput({});
  const std::string bytes = ReadText(wire);
  // Whether each write of the title stands in bold, following the SGR
  // sequences before it.
  std::vector<bool> bold;
  bool on = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = bytes.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && bytes[end] == 'm') {
        const std::string params = bytes.substr(i + 2, end - i - 2);
        if (params.empty() || params == "0") on = false;
        if (params == "1" || params.find(";1") != std::string::npos) on = true;
      }
    }
    if (bytes.compare(i, 10, "Stumpshire") == 0) bold.push_back(on);
  }
  EXPECT_EQ(bold, (std::vector<bool>{false, false, true})) << bytes;
}

// Options are answered without a terminal and without touching the
// directory; anything else is a usage error of one line and a hint.
TEST_F(ShellE2eTest, CommandLineOptions) {
  struct Case {
    std::string args;
    int exitCode;
    std::string outHas;  // what standard output holds
    std::string err;     // all of standard error
  };
  const std::string hint = "Try 'stumpmaint --help'.\n";
  for (const Case& c :
       {Case{"--help", 0, "the current directory", ""}, Case{"-h", 0, "the current directory", ""},
        Case{"help", 0, "the current directory", ""},
        Case{"--help --version", 0, "the current directory", ""},
        Case{"--version", 0, "stumpmaint 1.0.0\n", ""},
        Case{"TEAM1.DAT", 2, "", "stumpmaint: unknown command 'TEAM1.DAT'\n" + hint}}) {
    SCOPED_TRACE(c.args);
    const std::string command = "cd " + ShellQuote(dir.string()) + " && " +
                                ShellQuote(STUMPMAINT_PATH) + " " + c.args +
                                " </dev/null >../out.txt 2>../err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.exitCode);
    const std::string out = ReadText(root / "out.txt");
    EXPECT_EQ(ReadText(root / "err.txt"), c.err);
    if (c.outHas.empty() || c.args == "--version") {  // the version is one line, nothing else
      EXPECT_EQ(out, c.outHas);
    } else {
      EXPECT_NE(out.find(c.outHas), std::string::npos) << out;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
}

}  // namespace
