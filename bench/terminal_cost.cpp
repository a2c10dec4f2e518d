#include "terminal_cost.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_team.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "console/terminal.h"
#include "core/team/config.h"
#include "core/text/cp437.h"
#include "core/team/team_file.h"
#include "shell/main_menu.h"

namespace {

constexpr std::string_view kFirstClub = "Stumpshire Badgers";
constexpr std::string_view kSecondClub = "Little Wicket CC";
constexpr std::string_view kTeamFile = "TEAM.DAT";
// The shortest colour change a 16-colour terminal knows: ESC [ 3x m or
// ESC [ 9x m.
constexpr int kColourChangeBytes = 5;
// How long the terminal must stay silent, with the program asleep, before a
// screen counts as finished.
constexpr auto kQuiet = std::chrono::milliseconds(250);
// A screen that has not settled by then never will.
constexpr auto kGiveUp = std::chrono::seconds(30);

void WriteTeam(std::string_view club) {
  WriteWholeFile(std::string(kTeamFile), BuildTeam(kMaxSquad, club, 'N', "TEAM.MSG"));
}

// The screens as the console model holds them when the program waits for a
// key, from the scripted console: the very cells the backend renders.
std::vector<ScreenModel> ScreensSeen(const std::function<void(ScriptedConsole&)>& queue) {
  FilesMemory files;
  ScriptedConsole script;
  queue(script);
  try {
    RunUtility(files, {});
  } catch (const ScriptExhausted&) {
  }
  return script.seen;
}

struct ReferenceScreens {
  ScreenModel listing, firstMenu, changedMenu, updateScreen, playerEditor, settings;
};

ReferenceScreens BuildReferences() {
  ReferenceScreens r;
  WriteTeam(kFirstClub);
  std::vector<ScreenModel> seen =
      ScreensSeen([](ScriptedConsole& s) { s.Key(' ').Line(kTeamFile).Key('x'); });
  r.listing = seen.at(1);
  r.firstMenu = seen.at(2);
  seen = ScreensSeen([](ScriptedConsole& s) { s.Key(' ').Line(kTeamFile).Key('s').Key('q'); });
  r.settings = seen.at(3);
  WriteTeam(kSecondClub);
  seen = ScreensSeen(
      [](ScriptedConsole& s) { s.Key(' ').Line(kTeamFile).Key('u').Line("1").Key('q'); });
  r.changedMenu = seen.at(2);
  r.updateScreen = seen.at(3);
  r.playerEditor = seen.at(4);
  WriteTeam(kFirstClub);
  std::filesystem::remove("CONFIG.PVL");
  return r;
}

long Utf8Length(std::string_view cp437) { return static_cast<long>(Cp437ToUtf8(cp437).size()); }

TerminalFigure Figure(std::string what) {
  TerminalFigure f;
  f.what = std::move(what);
  return f;
}

// What a full new screen must carry at least: the text of every row (its
// blanks up to the last glyph included, as in a row's text), and a colour
// change wherever a glyph's colour differs from the glyph before it.
TerminalFigure FullScreenFigure(std::string what, const ScreenModel& screen) {
  long textBytes = 0, colourChanges = 0;
  int lastAttr = -1;
  for (int row = 1; row <= kScreenHeight; ++row) {
    textBytes += Utf8Length(RowText(screen, row));
    for (const Cell& cell : screen.cells[row - 1]) {
      if (cell.ch == ' ' || cell.ch == 0) continue;
      if (cell.attr != lastAttr) ++colourChanges;
      lastAttr = cell.attr;
    }
  }
  TerminalFigure f = Figure(std::move(what));
  f.hasGoal = true;
  f.limit = 1.3 * static_cast<double>(textBytes + kColourChangeBytes * colourChanges);
  f.basis = "1.3 x (" + std::to_string(textBytes) + " text + " + std::to_string(colourChanges) +
            " colour changes x " + std::to_string(kColourChangeBytes) + ")";
  return f;
}

// Typed characters: the character itself and at most one colour change.
TerminalFigure EchoFigure(std::string what, int characters) {
  constexpr int kPerCharacter = 12;
  TerminalFigure f = Figure(std::move(what));
  f.hasGoal = true;
  f.atMost = true;
  f.limit = kPerCharacter * characters;
  f.basis = std::to_string(kPerCharacter) + " x " + std::to_string(characters) + " keys";
  return f;
}

// The program's side: the utility as main runs it, on the real backend.
[[noreturn]] void RunProgram(const std::filesystem::path& dir) {
  try {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::filesystem::current_path(dir);
    FilesMemory files;
    {
      TerminalSession terminal;
      RunUtility(files, {});
    }
    std::_Exit(0);
  } catch (...) {
    std::_Exit(1);
  }
}

bool Asleep(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

// The terminal's side of the pseudo-terminal.
struct Terminal {
  int master = -1;
  pid_t pid = -1;

  // Everything the program writes until it sits waiting for input again;
  // `until` (when given) must have arrived first, for screens that pause.
  // `arrivals` (when given) gets the time and size of each read.
  using Arrival = std::pair<std::chrono::steady_clock::time_point, std::size_t>;
  std::string Collect(std::string_view until = {}, std::vector<Arrival>* arrivals = nullptr) {
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    auto lastOutput = start;
    for (;;) {
      if (std::chrono::steady_clock::now() - start > kGiveUp)
        throw std::runtime_error("the program did not settle; it sent: " + received);
      pollfd p{master, POLLIN, 0};
      const int ready = ::poll(&p, 1, 20);
      if (ready > 0 && (p.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
          received.append(buffer, static_cast<std::size_t>(n));
          lastOutput = std::chrono::steady_clock::now();
          if (arrivals) arrivals->emplace_back(lastOutput, static_cast<std::size_t>(n));
          continue;
        }
      }
      if (ready > 0 && (p.revents & (POLLHUP | POLLERR))) return received;  // program ended
      if (received.find(until) != std::string::npos &&
          std::chrono::steady_clock::now() - lastOutput >= kQuiet && Asleep(pid))
        return received;
    }
  }

  void Send(std::string_view keys) {
    if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("cannot type into the pseudo-terminal");
  }

  // One key, and what it made the program send; `lineMs` gets when the last
  // of those bytes would have left a line of 9,600 bit/s, from the key's write.
  std::string TypeKey(char key, double& lineMs) {
    constexpr std::chrono::duration<double, std::milli> kByteOnLine(10.0 / 9.6);
    std::vector<Arrival> arrivals;
    const auto sent = std::chrono::steady_clock::now();
    Send(std::string_view(&key, 1));
    std::string output = Collect({}, &arrivals);
    std::chrono::duration<double, std::milli> lineFree(0);
    for (const auto& [when, bytes] : arrivals)
      lineFree = std::max(lineFree, std::chrono::duration<double, std::milli>(when - sent)) +
                 kByteOnLine * static_cast<double>(bytes);
    lineMs = lineFree.count();
    return output;
  }

  int Finish() {
    Collect();
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

}  // namespace

TerminalCost MeasureTerminalCost(const std::filesystem::path& parent) {
  ScratchDir dir(parent, "terminal");
  ReferenceScreens refs;
  {
    InDirectory in(dir.path);
    refs = BuildReferences();
  }

  winsize size{};
  size.ws_row = kScreenHeight;
  size.ws_col = kScreenWidth;
  Terminal term;
  std::fflush(nullptr);
  term.pid = ::forkpty(&term.master, nullptr, nullptr, &size);
  if (term.pid < 0) throw std::runtime_error("forkpty failed");
  if (term.pid == 0) RunProgram(dir.path);

  TerminalCost cost;
  std::vector<TerminalFigure>& figures = cost.screens;
  const auto measure = [&](TerminalFigure f, std::string_view keys, std::string_view until = {}) {
    if (!keys.empty()) term.Send(keys);
    f.output = term.Collect(until);
    f.bytes = static_cast<long>(f.output.size());
    figures.push_back(std::move(f));
  };
  // Keys typed one at a time, as a sysop types them: each brings its own
  // update of the screen.
  const auto typed = [&](TerminalFigure f, std::string_view keys, bool timed = false) {
    EchoTiming timing{f.what, {}};
    for (const char key : keys) {
      double ms = 0;
      f.output += term.TypeKey(key, ms);
      timing.milliseconds.push_back(ms);
    }
    f.bytes = static_cast<long>(f.output.size());
    figures.push_back(std::move(f));
    if (timed) cost.slowLink.push_back(std::move(timing));
  };

  measure(Figure("start-up and splash (5.5 s fade-in)"), "", "V 1.0");
  measure(FullScreenFigure("team listing and prompt", refs.listing), " ");
  typed(EchoFigure("typing TEAM.DAT, a name (echo)", 8), kTeamFile, true);
  typed(EchoFigure("Backspace x 3 (echo)", 3), "\x7f\x7f\x7f");
  term.Send("DAT");  // the name whole again
  term.Collect();
  measure(FullScreenFigure("first main menu", refs.firstMenu), "\r");

  TerminalFigure same = Figure("menu redrawn, nothing changed");
  same.hasGoal = true;
  same.limit = 32;
  same.basis = "fixed";
  measure(same, "x");  // no command: the menu is drawn again

  {
    InDirectory in(dir.path);
    WriteTeam(kSecondClub);  // the menu's reload puts the new club on row 9
  }
  TerminalFigure row = Figure("menu with row 9 changed");
  const long rowBytes = Utf8Length(RowText(refs.changedMenu, 9));
  row.hasGoal = true;
  row.limit = 2.0 * static_cast<double>(rowBytes);
  row.basis = "2 x " + std::to_string(rowBytes) + " bytes of the row's text";
  measure(row, "x");

  measure(FullScreenFigure("update screen, 16 players", refs.updateScreen), "u");
  measure(FullScreenFigure("player editor", refs.playerEditor), "1\r");
  term.Send("f");  // the total runs
  term.Collect();
  typed(EchoFigure("typing 1234, a number (echo)", 4), "1234");

  term.Send("\rq");  // back to the update screen
  term.Collect();
  term.Send("q\r");  // leave the update screen; the squad passes the check
  term.Collect();
  measure(FullScreenFigure("settings screen", refs.settings), "s");
  term.Send("q");
  term.Collect();
  term.Send("q");
  const int status = term.Finish();
  if (status != 0)
    throw std::runtime_error("the program under the pseudo-terminal ended with " +
                             std::to_string(status));
  return cost;
}
