// The ncurses side of the console: draws the 80x25 cell model and turns the
// keyboard into the console's key codes. No other file includes curses.
#include "console/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "core/dos_files.h"

// term.h defines macros that clash with ordinary names.
#undef lines
#undef columns

namespace {

constexpr int kEscapeDelayMs = 25;
constexpr const char* kTooSmallNotice = "Please make the terminal at least 80x25";
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t active = 0;
bool brightAsBold = false;  // only 8 colours: bright ones drawn bold
ScreenModel lastScreen;

// What the signal handlers need, prepared outside them: the terminal
// settings from before curses, and the bytes that take the terminal out of
// curses mode (so the handler needs only write and tcsetattr).
struct termios shellModes;
bool haveShellModes = false;
char resetBytes[256];
volatile sig_atomic_t resetLength = 0;
bool handlerInstalled[4] = {};

void AppendCapability(std::string& out, const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) out += value;
}

// Mirrors endwin: plain attributes, visible cursor, keypad off, out of the
// alternate screen, cursor on the bottom row when there is none.
void PrepareResetBytes() {
  std::string bytes;
  AppendCapability(bytes, "sgr0");
  AppendCapability(bytes, "cnorm");
  AppendCapability(bytes, "rmkx");
  char* rmcup = tigetstr(const_cast<char*>("rmcup"));
  if (rmcup != nullptr && rmcup != reinterpret_cast<char*>(-1) && *rmcup != '\0') {
    bytes += rmcup;
  } else {
    char* cup = tigetstr(const_cast<char*>("cup"));
    if (cup != nullptr && cup != reinterpret_cast<char*>(-1))
      bytes += tiparm(cup, LINES - 1, 0);
    bytes += "\r\n";
  }
  resetLength = 0;
  if (bytes.size() > sizeof resetBytes) return;
  std::memcpy(resetBytes, bytes.data(), bytes.size());
  resetLength = static_cast<sig_atomic_t>(bytes.size());
}

[[noreturn]] void OnSignal(int sig) {
  RemovePendingTempFile();
  if (active) {
    if (resetLength > 0) {
      [[maybe_unused]] const ssize_t written =
          write(STDOUT_FILENO, resetBytes, static_cast<size_t>(resetLength));
    }
    if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
  }
  // End with the signal's own default action, so the exit status tells.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(sig, &defaults, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);
}

// Curses installs handlers of its own for some of these in initscr; ours
// replace them. A signal the program was started with ignored stays ignored.
void InstallSignalHandlers(const bool ignored[4]) {
  for (int i = 0; i < 4; ++i) {
    if (ignored[i]) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kHandledSignals) sigaddset(&action.sa_mask, other);
    handlerInstalled[i] = sigaction(kHandledSignals[i], &action, nullptr) == 0;
  }
}

void RemoveSignalHandlers() {
  for (int i = 0; i < 4; ++i) {
    if (!handlerInstalled[i]) continue;
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(kHandledSignals[i], &defaults, nullptr);
    handlerInstalled[i] = false;
  }
}

bool TooSmall() { return LINES < kScreenHeight || COLS < kScreenWidth; }

// DOS numbers colours blue-green-red, curses red-green-blue.
short CursesColour(int dos) {
  static constexpr short kBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  const short base = kBase[dos & 7];
  return (dos & 8) && !brightAsBold ? static_cast<short>(base + 8) : base;
}

void InitColours() {
  if (!has_colors()) return;
  start_color();
  brightAsBold = COLORS < 16;
  for (int dos = 0; dos < 16; ++dos) {
    if (brightAsBold && dos >= 8) break;  // pairs 1-8 serve both halves
    init_pair(static_cast<short>(dos + 1), CursesColour(dos), COLOR_BLACK);
  }
  bkgdset(' ' | COLOR_PAIR(kLightGray + 1));
}

void DrawCell(int y, int x, Cell cell) {
  const int fg = cell.attr & 15;
  attr_t attrs = A_NORMAL;
  if (cell.attr & kBlink) attrs |= A_BLINK;
  short pair = 0;
  if (has_colors()) {
    pair = static_cast<short>((brightAsBold ? (fg & 7) : fg) + 1);
    if (brightAsBold && fg >= 8) attrs |= A_BOLD;
  } else if (fg >= 8) {
    attrs |= A_BOLD;
  }
  const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t c;
  setcchar(&c, glyph, attrs, pair, nullptr);
  mvadd_wch(y, x, &c);
}

void Draw() {
  erase();
  if (TooSmall()) {
    mvaddstr(0, 0, kTooSmallNotice);
  } else {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        DrawCell(y, x, lastScreen.cells[y][x]);
    move(lastScreen.cursorY - 1, lastScreen.cursorX - 1);
  }
  refresh();
}

void Present(const ScreenModel& screen) {
  lastScreen = screen;
  Draw();
}

int FromCursesKey(wint_t key) {
  switch (key) {
    case KEY_UP: return kKeyUp;
    case KEY_DOWN: return kKeyDown;
    case KEY_LEFT: return kKeyLeft;
    case KEY_RIGHT: return kKeyRight;
    case KEY_HOME: return kKeyHome;
    case KEY_END: return kKeyEnd;
    case KEY_PPAGE: return kKeyPageUp;
    case KEY_NPAGE: return kKeyPageDown;
    case KEY_IC: return kKeyInsert;
    case KEY_DC: return kKeyDelete;
    case KEY_BACKSPACE: return kKeyBackspace;
    case KEY_ENTER: return kKeyEnter;
    default: return kKeyFunction;  // function keys and anything else named
  }
}

// After a lone Escape curses leaves the rest of a sequence it does not know
// in its queue; without this the rest would arrive as typed characters.
int AfterEscape() {
  timeout(0);
  wint_t next = 0;
  int got = get_wch(&next);
  if (got == ERR) {
    timeout(-1);
    return kKeyEscape;
  }
  if (got == OK && (next == L'[' || next == L'O')) {
    // Parameter and intermediate bytes, then one final byte.
    for (;;) {
      got = get_wch(&next);
      if (got != OK || (next >= 0x40 && next <= 0x7E)) break;
    }
    timeout(-1);
    return kKeyFunction;
  }
  // Escape, then a key of its own (Alt and a key): both arrive.
  if (got == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));
  } else {
    unget_wch(static_cast<wchar_t>(next));
  }
  timeout(-1);
  return kKeyEscape;
}

int FromCharacter(wint_t ch) {
  if (ch == L'\r' || ch == L'\n') return kKeyEnter;
  if (ch == 127 || ch == 8) return kKeyBackspace;
  if (ch == 27) return AfterEscape();
  if (ch < 32) return static_cast<int>(ch);  // control keys, e.g. Ctrl-U
  // A glyph of 0x01-0x1F or 0x7F would be taken for a control key.
  const std::optional<std::uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (!byte || *byte < 32 || *byte == 127) return -1;
  return *byte;
}

// No more input can come (the terminal hung up or input ended): the run
// ends as on a hangup, so a pending save's temporary file goes too.
[[noreturn]] void TerminalLost() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(SIGHUP, &defaults, nullptr);
  OnSignal(SIGHUP);
}

int ReadTerminalKey() {
  for (;;) {
    wint_t ch = 0;
    errno = 0;
    const int got = get_wch(&ch);
    if (got == ERR) {
      if (errno == EINTR) continue;
      TerminalLost();
    }
    if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
      PrepareResetBytes();
      Draw();
      continue;
    }
    if (TooSmall()) continue;  // keys typed at a screen nobody can see
    const int key = got == KEY_CODE_YES ? FromCursesKey(ch) : FromCharacter(ch);
    if (key >= 0) return key;
  }
}

void DelayTerminal(int ms) { napms(ms); }

// Curses needs a UTF-8 locale for the glyphs; most terminals are UTF-8 even
// where the environment names no locale.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  const std::string_view codeset = nl_langinfo(CODESET);
  if (codeset == "UTF-8" || codeset == "utf8") return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
    std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

// The terminal's bytes for a cell attribute, for text written after curses.
std::string AttributeBytes(std::uint8_t attr) {
  std::string bytes;
  AppendCapability(bytes, "sgr0");
  const int fg = attr & 15;
  char* setaf = tigetstr(const_cast<char*>("setaf"));
  char* setab = tigetstr(const_cast<char*>("setab"));
  const bool colours = has_colors() && setaf != nullptr && setaf != reinterpret_cast<char*>(-1) &&
                       setab != nullptr && setab != reinterpret_cast<char*>(-1);
  if (colours) {
    bytes += tiparm(setaf, CursesColour(fg));
    bytes += tiparm(setab, COLOR_BLACK);
  }
  if (fg >= 8 && (!colours || brightAsBold)) AppendCapability(bytes, "bold");
  if (attr & kBlink) AppendCapability(bytes, "blink");
  return bytes;
}

// The final screen written out once the alternate screen is gone, so that
// what the run showed last stays on the terminal, as it did on DOS.
void PrintFinalScreen() {
  const auto blankCell = [](const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; };
  int lastRow = lastScreen.cursorY - 1;
  for (int y = kScreenHeight; y > lastRow; --y) {
    const auto& row = lastScreen.cells[y - 1];
    if (!std::all_of(row.begin(), row.end(), blankCell)) {
      lastRow = y;
      break;
    }
  }
  std::string reset;
  AppendCapability(reset, "sgr0");
  std::string out;
  for (int y = 1; y <= lastRow; ++y) {
    const auto& row = lastScreen.cells[y - 1];
    int width = kScreenWidth;
    while (width > 0 && blankCell(row[width - 1])) --width;
    int attr = -1;
    for (int x = 0; x < width; ++x) {
      if (row[x].attr != attr) {
        attr = row[x].attr;
        out += AttributeBytes(row[x].attr);
      }
      const char ch = static_cast<char>(row[x].ch);
      out += Cp437ToUtf8(std::string_view(&ch, 1));
    }
    out += reset + "\n";
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void Shutdown() {
  if (!active) return;
  endwin();
  active = 0;
  PrintFinalScreen();
}

}  // namespace

TerminalSession::TerminalSession() {
  ChooseLocale();
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  bool ignored[4] = {};
  for (int i = 0; i < 4; ++i) {
    struct sigaction current {};
    sigaction(kHandledSignals[i], nullptr, &current);
    ignored[i] = current.sa_handler == SIG_IGN;
  }
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    std::fprintf(stderr, "Cannot use this terminal (TERM=%s)\n",
                 std::getenv("TERM") != nullptr ? std::getenv("TERM") : "");
    std::exit(1);
  }
  set_escdelay(kEscapeDelayMs);
  cbreak();  // keeps Ctrl-C a signal: it ends the run
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  InitColours();
  PrepareResetBytes();
  lastScreen = ScreenModel{};
  active = 1;
  InstallSignalHandlers(ignored);
  InstallConsoleBackend({ReadTerminalKey, DelayTerminal, Present});
}

TerminalSession::~TerminalSession() {
  Shutdown();
  RemoveSignalHandlers();
  InstallConsoleBackend({});
}

void RestoreTerminal() { Shutdown(); }
