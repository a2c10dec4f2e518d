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
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/cp437.h"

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

std::string* paddedTarget = nullptr;

int AppendPaddedByte(int c) {
  paddedTarget->push_back(static_cast<char>(c));
  return c;
}

// Terminal strings may carry delays ("$<2>") that only tputs understands.
void AppendPadded(std::string& out, const char* text) {
  paddedTarget = &out;
  tputs(text, 1, AppendPaddedByte);
  paddedTarget = nullptr;
}

char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void AppendCapability(std::string& out, const char* name) {
  if (const char* value = Capability(name)) AppendPadded(out, value);
}

// Mirrors endwin: plain attributes, visible cursor, keypad off, out of the
// alternate screen, cursor on the bottom row when there is none.
void PrepareResetBytes() {
  std::string bytes;
  AppendCapability(bytes, "sgr0");
  AppendCapability(bytes, "cnorm");
  AppendCapability(bytes, "rmkx");
  const char* rmcup = Capability("rmcup");
  if (rmcup != nullptr && *rmcup != '\0') {
    AppendPadded(bytes, rmcup);
  } else {
    if (const char* cup = Capability("cup")) AppendPadded(bytes, tiparm(cup, LINES - 1, 0));
    bytes += "\r\n";
  }
  resetLength = 0;
  if (bytes.size() > sizeof resetBytes) return;
  std::memcpy(resetBytes, bytes.data(), bytes.size());
  resetLength = static_cast<sig_atomic_t>(bytes.size());
}

[[noreturn]] void OnSignal(int sig) {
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

int FromCursesKey(int key) {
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

// Input is read a byte at a time and put together into characters here:
// get_wch goes on collecting after a byte the character set has no place
// for, and so swallows every key that follows it.
//
// The character whose first byte is `first`, its other bytes read within the
// escape delay; none when the bytes form no character. A byte that cannot
// continue the character is left for the next key, unless it is a trailing
// byte, which belongs to the broken sequence.
std::optional<wchar_t> ReadMultibyte(int first) {
  constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);
  constexpr std::size_t kIncomplete = static_cast<std::size_t>(-2);
  std::mbstate_t state{};
  wchar_t ch = 0;
  char byte = static_cast<char>(first);
  std::size_t result = std::mbrtowc(&ch, &byte, 1, &state);
  timeout(kEscapeDelayMs);
  while (result == kIncomplete) {
    const int next = getch();
    if (next == ERR) break;
    if (next > 0xFF) {
      ungetch(next);
      break;
    }
    byte = static_cast<char>(next);
    result = std::mbrtowc(&ch, &byte, 1, &state);
    if (result == kInvalid && (next < 0x80 || next >= 0xC0)) ungetch(next);
  }
  timeout(-1);
  if (result == kInvalid || result == kIncomplete) return std::nullopt;
  return ch;
}

// Escape with another key at once behind it (Alt and a key, or the rest of
// a sequence curses does not know) is one key that matches nothing; only a
// lone Escape is Escape.
int AfterEscape() {
  timeout(0);
  int next = getch();
  if (next == KEY_RESIZE) {
    ungetch(next);
    next = ERR;
  } else if (next == '[' || next == 'O') {
    // Parameter and intermediate bytes, then one final byte.
    for (int byte = getch(); byte != ERR && !(byte >= 0x40 && byte <= 0x7E);) byte = getch();
  } else if (next >= 0x80 && next <= 0xFF) {
    ReadMultibyte(next);
  }
  timeout(-1);
  return next == ERR ? kKeyEscape : kKeyFunction;
}

// The key of the input that starts with `got`; -1 for a character that no
// byte of the code page shows.
int FromInput(int got) {
  if (got > 0xFF) return FromCursesKey(got);
  if (got == '\r' || got == '\n') return kKeyEnter;
  if (got == 127 || got == 8) return kKeyBackspace;
  if (got == 27) return AfterEscape();
  if (got < 32) return got;  // control keys, e.g. Ctrl-U
  const std::optional<wchar_t> ch =
      got < 0x80 ? std::optional<wchar_t>(static_cast<wchar_t>(got)) : ReadMultibyte(got);
  // Bytes the terminal's character set has no place for: one key that
  // matches nothing, as other special keys.
  if (!ch) return kKeyFunction;
  // A glyph of 0x01-0x1F or 0x7F would be taken for a control key.
  const std::optional<std::uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(*ch));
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
    errno = 0;
    const int got = getch();
    if (got == ERR) {
      if (errno == EINTR) continue;
      TerminalLost();
    }
    if (got == KEY_RESIZE) {
      PrepareResetBytes();
      Draw();
      continue;
    }
    const int key = FromInput(got);
    if (TooSmall()) continue;  // keys typed at a screen nobody can see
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
  const char* setaf = Capability("setaf");
  const char* setab = Capability("setab");
  const bool colours = has_colors() && setaf != nullptr && setab != nullptr;
  if (colours) {
    AppendPadded(bytes, tiparm(setaf, CursesColour(fg)));
    AppendPadded(bytes, tiparm(setab, COLOR_BLACK));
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

// Why the run cannot use its terminal; empty when it can. Asks the terminal
// database only, so nothing reaches the screen.
std::string UnusableTerminal() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "TERM is not set";
  const std::string quoted = std::string("'") + type + "'";
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    // A hardcopy type (status 1) is known but has no cursor at all.
    return status == 1 ? "terminal type " + quoted + " cannot move the cursor"
                       : "unknown terminal type " + quoted;
  }
  std::string why;
  if (Capability("cup") == nullptr) {
    why = "terminal type " + quoted + " cannot move the cursor";
  } else if (Capability("clear") == nullptr) {
    why = "terminal type " + quoted + " cannot clear the screen";
  }
  del_curterm(cur_term);
  return why;
}

}  // namespace

TerminalSession::TerminalSession() {
  if (const std::string why = UnusableTerminal(); !why.empty()) throw TerminalUnusable(why);
  ChooseLocale();
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  bool ignored[4] = {};
  for (int i = 0; i < 4; ++i) {
    struct sigaction current {};
    sigaction(kHandledSignals[i], nullptr, &current);
    ignored[i] = current.sa_handler == SIG_IGN;
  }
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    throw TerminalUnusable(std::string("cannot use terminal type '") + std::getenv("TERM") + "'");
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
