/*
 * Drives a terminal program through a tmux server of its own, by running the tmux client once per
 * request. The constructor starts a detached session whose shell script runs the command and then
 * leaves its exit status in a scratch directory; the destructor kills the server and removes that
 * directory. Sending keys, reading the screen and querying the pane all pass through Tmux(), which
 * hands an argument list to Run() and returns the client's standard output. Nothing is pushed back
 * to the tests, so the Wait functions poll: they capture the screen, look for the status file or
 * walk /proc until a condition holds or time runs out.
 */
#include "e2e/tmux_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

constexpr auto kPollInterval = 20ms;

// The environment tmux (and so the pane) starts with: a UTF-8 locale, the
// test clock that makes the program's waits instant, and nothing that ties
// it to an outer tmux or overrides the terminal size.
std::vector<std::string> TmuxEnvironment() {
  // Inherited entries are dropped before the fixed ones are appended, so no name appears twice
  // with the older value found first.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "TMUX" || name == "TMUX_PANE" || name == "LINES" || name == "COLUMNS" ||
        name == "LANG" || name.starts_with("LC_") || name == "STUMPMAINT_TEST_WAIT_MS") {
      continue;
    }
    env.emplace_back(entry);
  }
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("LC_ALL=C.UTF-8");
  env.emplace_back("STUMPMAINT_TEST_WAIT_MS=0");
  return env;
}

// `status` is the raw value from waitpid, to be read with WIFEXITED and WEXITSTATUS; -1 stands
// until the child has been reaped.
struct RunResult {
  int status = -1;
  std::string out;
};

// Runs one program to its end, collecting its standard output in memory and appending its standard
// error to errFile. A failed start throws, but a failing exit status is only returned, for the
// caller to judge.
RunResult Run(const std::vector<std::string>& argv, const std::filesystem::path& errFile) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in this order: the write end has to become standard output before
  // the pipe's own descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Appending keeps the messages of earlier calls, so the text quoted for a failure can begin with
  // output from previous commands.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These strings must outlive the spawn call, as envp holds only pointers into them. The pointers
  // are taken once the vector is complete, because growing it could move the strings.
  std::vector<std::string> envStrings = TmuxEnvironment();
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn does no PATH search, so argv[0] has to be a usable path. It returns the error
  // number itself, which is why rc and not errno goes to strerror.
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its copy of the write end; while it is open, the read loop below would
  // never see end of file.
  close(pipeFds[1]);
  RunResult result;
  if (rc != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  char buffer[4096];
  // The output is drained before waiting for the child. In the other order, a child that filled
  // the pipe would block on its write while the parent blocked in waitpid.
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

// A file that can't be opened gives an empty string, not an error. The /proc readers rely on this,
// since a process may vanish between being listed and being read.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string WithoutNewline(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string TrimRight(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Applies one SGR sequence's parameters to the current cell style.
void ApplySgr(std::string_view params, CapturedCell& style) {
  // An empty parameter counts as 0, so a bare ESC[m becomes {0} and resets the style, while "1;31"
  // becomes {1, 31}: bold, then red.
  std::vector<int> codes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = params.find_first_of(";:", start);
    const std::string_view part = params.substr(start, end - start);
    codes.push_back(part.empty() ? 0 : std::atoi(std::string(part).c_str()));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    if (c == 0) {
      style = CapturedCell{};
    } else if (c == 1) {
      style.bold = true;
    } else if (c == 22) {
      style.bold = false;
    } else if (c == 5 || c == 6) {
      style.blink = true;
    } else if (c == 25) {
      style.blink = false;
    } else if (c >= 30 && c <= 37) {
      style.colour = c - 30;
    } else if (c >= 90 && c <= 97) {
      // Bright colours continue the palette after the first eight: 91 gives 9, the bright form of
      // 31, which gives 1.
      style.colour = c - 90 + 8;
    } else if (c == 39) {
      style.colour = -1;
    } else if (c >= 40 && c <= 47) {
      style.background = c - 40;
    } else if (c >= 100 && c <= 107) {
      style.background = c - 100 + 8;
    } else if (c == 49) {
      style.background = -1;
    } else if (c == 38 || c == 48) {
      // Extended colours: 5;N or 2;R;G;B (a true colour has no palette index).
      int& target = c == 38 ? style.colour : style.background;
      // The index and its mode are consumed here, so they aren't taken for codes of their own: in
      // 38;5;1 the 5 would otherwise set blink and the 1 bold.
      if (i + 2 < codes.size() && codes[i + 1] == 5) {
        target = codes[i + 2];
        i += 2;
      } else if (i + 1 < codes.size() && codes[i + 1] == 2) {
        // 1000 lies outside the 0 to 15 that DosColour() accepts, so a true colour comes out as -1
        // there yet still differs from the default in `colour`.
        target = 1000;
        i += 4;
      }
    }
  }
}

// Splits capture-pane -e output into cells; the style carries over rows as
// tmux only emits changes.
std::vector<std::vector<CapturedCell>> ParseStyledCapture(std::string_view text, int width) {
  std::vector<std::vector<CapturedCell>> rows(1);
  CapturedCell style;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
    } else if (c == 0x1B) {
      if (i + 1 < text.size() && text[i + 1] == '[') {
        // A control sequence runs to its first byte in the range 0x40 to 0x7E. Only those ending
        // in 'm' change the style; others are skipped. Setting i to that final byte lets the
        // loop's own increment step past it.
        std::size_t end = i + 2;
        while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
        if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), style);
        i = end;
      } else {
        ++i;  // a two-byte escape such as a charset switch
      }
    } else if ((c & 0xC0) == 0x80 && !rows.back().empty()) {
      // The bytes of one character stay in one cell: c3 b6 opens a cell with c3 and then adds b6
      // to its glyph, so column numbers aren't shifted by text outside ASCII.
      rows.back().back().glyph += static_cast<char>(c);  // UTF-8 continuation
    } else if (c >= 0x20) {
      CapturedCell cell = style;
      cell.glyph = std::string(1, static_cast<char>(c));
      rows.back().push_back(cell);
    }
  }
  // A newline opens a row at once, so a capture ending in one leaves an empty extra row to remove.
  if (rows.back().empty()) rows.pop_back();
  for (auto& row : rows) {
    // Padding cells are blanks in the default style, whatever style was in force at the end of the
    // row. Longer rows are not cut.
    if (static_cast<int>(row.size()) < width) row.resize(static_cast<std::size_t>(width));
  }
  return rows;
}

// Pids of the running descendants of `root`, found through /proc.
std::vector<int> Descendants(int root) {
  std::vector<std::pair<int, int>> parentOf;  // (pid, ppid)
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadWholeFile(entry.path() / "stat");
    // The process name stands in parentheses and may itself hold spaces or ')', so the fields are
    // counted from the last one: "42 (a) b) S 7" gives state S and parent 7.
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream rest(stat.substr(paren + 1));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    // Zombies have ended and only await their parent's wait, so they don't count as running.
    if (state != 'Z') parentOf.emplace_back(std::stoi(name), ppid);
  }
  // The list doubles as the work queue: children found are appended and later searched for
  // children of their own. Indexing is needed because push_back can invalidate iterators. The root
  // only seeds the search and is removed at the end.
  std::vector<int> found{root};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [pid, ppid] : parentOf) {
      if (ppid == found[i]) found.push_back(pid);
    }
  }
  found.erase(found.begin());
  return found;
}

}  // namespace

// Swaps the red and blue bits and leaves green alone: terminal 1 (red) becomes 4, and 3 (red and
// green) becomes 6. Bright or bold adds 8 once, so 9 becomes 12 with or without bold. A bold cell
// in the default colour still gives -1.
int CapturedCell::DosColour() const {
  if (colour < 0 || colour > 15) return -1;
  // Terminal palettes order red-green-blue, DOS blue-green-red.
  const int base = colour & 7;
  const int dos = ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
  return dos | ((colour >= 8 || bold) ? 8 : 0);
}

// Within single quotes sh treats every character but the quote as plain text. A quote therefore
// closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'. Empty text gives
// '', still one word.
std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

TmuxSession::TmuxSession(std::string_view command, const std::filesystem::path& workDir,
                         int width, int height) {
  static std::atomic<int> counter{0};
  // The process id separates test programs running at the same time and the counter separates
  // sessions within one, so each gets its own server. Both socket_ and scratch_ must be set before
  // the first Tmux() call, which uses them.
  socket_ = "stump-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  std::string pattern = (std::filesystem::temp_directory_path() / "stump-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  scratch_ = pattern;

  const std::string statusFile = (scratch_ / "status").string();
  // The subshell keeps `exit` and `exec` in the command from skipping the
  // status file. Only the keyboard's signals are caught: a hangup (the
  // server killed) ends the shell and so reaches the program.
  const std::string traps = "trap : INT QUIT\n";
  // The status is written under a temporary name and then renamed, so WaitForExit(), which only
  // checks that the file exists, can't read it half written. The traps are repeated inside because
  // a subshell resets caught signals to their defaults. Catching them, unlike ignoring them, also
  // leaves the program started there with the default action.
  const std::string paneScript = traps + "(\n" + traps + std::string(command) +
                                 "\n)\necho $? > " + ShellQuote(statusFile + ".tmp") + " && mv " +
                                 ShellQuote(statusFile + ".tmp") + " " + ShellQuote(statusFile) +
                                 "\n";
  // One client call carries the whole chain, so the options are in place before new-session
  // creates the pane. remain-on-exit keeps the final screen for capture, and the empty format
  // keeps tmux's own notice off it; -q tolerates a tmux that lacks that option.
  Tmux({"start-server", ";",
        "set-option", "-g", "default-terminal", "xterm-256color", ";",
        "set-option", "-g", "default-shell", "/bin/sh", ";",
        "set-option", "-g", "status", "off", ";",
        "set-option", "-g", "remain-on-exit", "on", ";",
        "set-option", "-gq", "remain-on-exit-format", "", ";",
        "new-session", "-d", "-s", "e2e", "-x", std::to_string(width), "-y",
        std::to_string(height), "-c", workDir.string(), paneScript});
  // Asked for now because a killed server can no longer say where its socket was, and the
  // destructor removes that file.
  socketPath_ = WithoutNewline(Tmux({"display-message", "-p", "#{socket_path}"}));
}

TmuxSession::~TmuxSession() {
  // An exception must not leave a destructor, and a server that is already gone is no error here.
  // The kill comes before the scratch directory is removed, as Tmux() still writes its error file
  // there.
  try {
    Tmux({"kill-server"}, false);
  } catch (...) {
  }
  std::error_code ignored;
  if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ignored);
  std::filesystem::remove_all(scratch_, ignored);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args, bool mustSucceed) {
  // An empty configuration file keeps the user's own tmux settings from changing the keys or the
  // screen under test.
  std::vector<std::string> argv{TMUX_PATH, "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::filesystem::path errFile = scratch_ / "tmux-stderr";
  RunResult result = Run(argv, errFile);
  if (mustSucceed && !(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)) {
    std::string message = "tmux " + (args.empty() ? std::string() : args.front()) + " failed: " +
                          ReadWholeFile(errFile);
    throw std::runtime_error(message);
  }
  return result.out;
}

void TmuxSession::PipeOutput(const std::filesystem::path& file) {
  if (file.empty()) {
    Tmux({"pipe-pane", "-t", "e2e"});
  } else {
    // With -o tmux opens a pipe only if none is open, so end one recording with an empty path
    // before starting another.
    Tmux({"pipe-pane", "-t", "e2e", "-o", "cat >>" + ShellQuote(file.string())});
  }
}

void TmuxSession::SendText(std::string_view text) {
  // -l types the text as characters, so "Enter" is five letters and not a key, and -- lets the
  // text start with a dash.
  Tmux({"send-keys", "-t", "e2e", "-l", "--", std::string(text)});
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keyNames) {
  std::vector<std::string> args{"send-keys", "-t", "e2e"};
  for (const auto key : keyNames) args.emplace_back(key);
  Tmux(args);
}

void TmuxSession::SendBytes(std::string_view hex) {
  std::vector<std::string> args{"send-keys", "-t", "e2e", "-H"};
  std::size_t start = 0;
  while (start < hex.size()) {
    // Clamping to the size handles the last byte, which no space follows; start then passes the
    // end and stops the loop. Repeated spaces yield empty pieces, which are skipped.
    const std::size_t end = std::min(hex.find(' ', start), hex.size());
    if (end > start) args.emplace_back(hex.substr(start, end - start));
    start = end + 1;
  }
  Tmux(args);
}

void TmuxSession::Resize(int width, int height) {
  Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string TmuxSession::PaneFormat(std::string_view format) {
  return WithoutNewline(Tmux({"display-message", "-p", "-t", "e2e", std::string(format)}));
}

namespace {

// Blank rows in the middle are kept, so an index still matches a screen row, while the final
// newline adds none: "a  \n\nb\n" gives "a", "" and "b".
std::vector<std::string> CapturedRows(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    rows.push_back(TrimRight(text.substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

}  // namespace

std::vector<std::string> TmuxSession::Screen() {
  return CapturedRows(Tmux({"capture-pane", "-p", "-t", "e2e"}));
}

std::vector<std::string> TmuxSession::ScreenAndHistory() {
  return CapturedRows(Tmux({"capture-pane", "-p", "-S", "-", "-t", "e2e"}));
}

std::string TmuxSession::Row(int row) {
  const auto rows = Screen();
  // A row outside the screen reads as empty, just like a blank one. Each call captures the screen
  // anew, so two calls may see different moments.
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(row - 1)];
}

std::string TmuxSession::ScreenDump() {
  std::string dump;
  const auto rows = Screen();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    dump += (i < 9 ? " " : "") + std::to_string(i + 1) + "|" + rows[i] + "\n";
  }
  return dump;
}

std::vector<std::vector<CapturedCell>> TmuxSession::Cells() {
  const int width = std::stoi(PaneFormat("#{pane_width}"));
  return ParseStyledCapture(Tmux({"capture-pane", "-p", "-e", "-t", "e2e"}), width);
}

CapturedCell TmuxSession::CellAt(int x, int y) {
  const auto cells = Cells();
  if (y < 1 || y > static_cast<int>(cells.size())) return {};
  const auto& row = cells[static_cast<std::size_t>(y - 1)];
  // Outside the screen the result is a default cell: a blank in default colours.
  if (x < 1 || x > static_cast<int>(row.size())) return {};
  return row[static_cast<std::size_t>(x - 1)];
}

::testing::AssertionResult TmuxSession::WaitUntil(const std::function<bool()>& condition,
                                                  std::string_view what,
                                                  std::chrono::milliseconds timeout) {
  // The condition is tested before the clock, so it runs at least once even with a zero timeout,
  // and a check under way is not cut short. The steady clock keeps changes of the system time from
  // stretching or shortening the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionFailure() << "timed out waiting for " << what << "; screen:\n"
                                       << ScreenDump();
}

::testing::AssertionResult TmuxSession::WaitForText(std::string_view text,
                                                    std::chrono::milliseconds timeout) {
  // The text is sought within single rows, so a phrase that wraps onto the next row isn't found.
  return WaitUntil(
      [&] {
        for (const auto& row : Screen()) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      "\"" + std::string(text) + "\"", timeout);
}

::testing::AssertionResult TmuxSession::WaitForRow(int row, std::string_view exact,
                                                   std::chrono::milliseconds timeout) {
  // Row() has already dropped trailing blanks, so an expected text that ends in one can never
  // match.
  return WaitUntil([&] { return Row(row) == exact; },
                   "row " + std::to_string(row) + " == \"" + std::string(exact) + "\"", timeout);
}

std::optional<ExitStatus> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  const std::filesystem::path statusFile = scratch_ / "status";
  const auto ended = WaitUntil([&] { return std::filesystem::exists(statusFile); },
                               "the command to end", timeout);
  if (!ended) {
    ADD_FAILURE() << ended.message();
    return std::nullopt;
  }
  ExitStatus status;
  status.code = std::atoi(ReadWholeFile(statusFile).c_str());
  // Signal numbers run up to 64, so 130 gives signal 2 while 193 and above stay plain codes. A
  // program that itself exits with 130 looks the same as one ended by signal 2.
  if (status.code > 128 && status.code < 128 + 65) status.signal = status.code - 128;
  return status;
}

int TmuxSession::PanePid() {
  return std::atoi(PaneFormat("#{pane_pid}").c_str());
}

int TmuxSession::WaitForProcess(std::string_view name, std::chrono::milliseconds timeout) {
  // The kernel cuts the name to 15 characters, so the wanted one is cut alike; a longer name would
  // otherwise never match.
  const std::string wanted(name.substr(0, 15));
  const int root = PanePid();
  int found = 0;
  const auto seen = WaitUntil(
      [&] {
        // The process tree is read afresh on every poll, as the program may not have been started
        // yet when the wait begins.
        for (const int pid : Descendants(root)) {
          if (WithoutNewline(ReadWholeFile("/proc/" + std::to_string(pid) + "/comm")) == wanted) {
            found = pid;
            return true;
          }
        }
        return false;
      },
      "a process named " + wanted, timeout);
  if (!seen) ADD_FAILURE() << seen.message();
  return found;
}

::testing::AssertionResult StartAtMenu(TmuxSession& tmux, std::string_view teamFile) {
  // Each step waits for its screen before typing, so no key reaches an earlier one. A failed wait
  // is returned as it is, with its screen dump.
  if (auto splash = tmux.WaitForText("V 1.0"); !splash) return splash;
  tmux.SendText(" ");
  if (auto prompt = tmux.WaitForText("Name of File to Load :"); !prompt) return prompt;
  tmux.SendText(teamFile);
  tmux.SendKeys({"Enter"});
  return tmux.WaitForText("[Q] Quit To Dos");
}

::testing::AssertionResult QuitToDos(TmuxSession& tmux) {
  tmux.SendText("q");
  // This is the status of the session's whole command line, so the check speaks for the utility
  // only where it is the last command. On a timeout WaitForExit() has already recorded a failure
  // with the screen.
  const auto status = tmux.WaitForExit();
  if (!status) return ::testing::AssertionFailure() << "the utility did not exit after Q";
  if (status->code != 0) return ::testing::AssertionFailure() << "exit code " << status->code;
  return ::testing::AssertionSuccess();
}
