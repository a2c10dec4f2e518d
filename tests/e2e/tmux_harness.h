// A real program in a real terminal for end-to-end tests: tmux on a private
// socket, one 80x25 pane (no status line), TERM=xterm-256color, UTF-8 locale,
// and the program's waits instant (STUMPMAINT_TEST_WAIT_MS=0; a command
// that starts "env -u STUMPMAINT_TEST_WAIT_MS" keeps the real ones).
//
//   TmuxSession tmux(ShellQuote(STUMPMAINT_PATH), dir);  // a sh command line, run in dir
//   ASSERT_TRUE(tmux.WaitForText("Main Menu"));          // polls; fails with a screen dump
//   tmux.SendText("q");                                  // typed literally
//   tmux.SendKeys({"Enter"});                            // tmux key names: Enter, Escape,
//                                                        //   BSpace, Up, PageDown, F1, C-c, M-d
//   tmux.SendBytes("c3 a9");                             // raw bytes, in hexadecimal
//   EXPECT_EQ(tmux.Row(1), "exact text of row 1");       // trailing blanks dropped
//   EXPECT_EQ(tmux.CellAt(1, 1).DosColour(), kGreen);    // x, y 1-based
//   const auto status = tmux.WaitForExit();              // nullopt (and a failure) on timeout
//   ASSERT_TRUE(status);
//   EXPECT_EQ(status->code, 0);
//
// The command runs under `sh`, which survives the keyboard's signals
// (a Ctrl-C ends the program, not the wrapper), so "prog; stty -a > out"
// runs the second part after the program is interrupted. The exit status is
// the shell's $? after the whole command line, so of its LAST command (in
// "prog; stty -a > out" that of stty; write "prog; echo $? > code; ..." to
// keep the program's): 128+N for a program ended by signal N.
// The screen stays readable after the program ends. Nothing is written into
// the working directory; the server is killed when the session goes out of
// scope.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kE2eTimeout = 10s;

// One character cell as tmux reports it.
struct CapturedCell {
  std::string glyph = " ";  // UTF-8
  int colour = -1;          // terminal palette index; -1 = the terminal's default
  int background = -1;      // the same for the background
  bool bold = false;
  bool blink = false;
  // The DOS colour number (blue-green-red order, bold lifts 0-7 to 8-15);
  // -1 for the terminal's default colour.
  int DosColour() const;
};

struct ExitStatus {
  int code = 0;    // the shell's $?
  int signal = 0;  // N when code is 128+N
};

// Quotes text as one sh word.
std::string ShellQuote(std::string_view text);

class TmuxSession {
 public:
  TmuxSession(std::string_view command, const std::filesystem::path& workDir,
              int width = 80, int height = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  void SendText(std::string_view text);
  void SendKeys(std::initializer_list<std::string_view> keyNames);
  // Raw bytes as hexadecimal, e.g. "ff" or "c3 a9"; one write to the pane.
  void SendBytes(std::string_view hex);
  void Resize(int width, int height);
  // Every byte the program writes from now on, added to `file`; an empty
  // path stops it.
  void PipeOutput(const std::filesystem::path& file);
  // A tmux format expanded for the pane, e.g. "#{alternate_on}", "#{cursor_x}".
  std::string PaneFormat(std::string_view format);

  // The visible screen now: one string per row, trailing blanks dropped.
  std::vector<std::string> Screen();
  // The rows scrolled off the top (oldest first), then the visible screen.
  std::vector<std::string> ScreenAndHistory();
  std::string Row(int row);  // 1-based
  std::string ScreenDump();  // numbered rows, for failure messages
  // Every cell of every row, rows padded to the pane width.
  std::vector<std::vector<CapturedCell>> Cells();
  CapturedCell CellAt(int x, int y);

  ::testing::AssertionResult WaitForText(std::string_view text,
                                         std::chrono::milliseconds timeout = kE2eTimeout);
  ::testing::AssertionResult WaitForRow(int row, std::string_view exact,
                                        std::chrono::milliseconds timeout = kE2eTimeout);
  ::testing::AssertionResult WaitUntil(const std::function<bool()>& condition,
                                       std::string_view what,
                                       std::chrono::milliseconds timeout = kE2eTimeout);
  // Waits for the command to end; adds a test failure on timeout.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout = kE2eTimeout);
  // Pid of a running descendant of the pane whose name (as in
  // /proc/PID/comm, at most 15 characters) is `name`; 0 on timeout.
  int WaitForProcess(std::string_view name,
                     std::chrono::milliseconds timeout = kE2eTimeout);

 private:
  std::string Tmux(const std::vector<std::string>& args, bool mustSucceed = true);
  int PanePid();

  std::string socket_;
  std::filesystem::path scratch_;  // status file and tmux's stderr
  std::filesystem::path socketPath_;
};

// The steps every session of the utility begins and ends with: pass the
// splash, name the team file and wait for the main menu; Q there and an exit
// code of 0. Each says what went wrong if a step fails.
[[nodiscard]] ::testing::AssertionResult StartAtMenu(TmuxSession& tmux, std::string_view teamFile);
[[nodiscard]] ::testing::AssertionResult QuitToDos(TmuxSession& tmux);
