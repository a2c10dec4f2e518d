// The real terminal behind the console: writes the changes of the 80x25 cell
// model in the terminal type's own strings (the terminal database, through
// tputs, which alone understands their delays), and reads the keyboard.
// No other file knows the terminal.
//
// The writer keeps what the terminal shows and the attributes it has set,
// and leaves them set between updates: a typed character costs the
// character itself, not a reset and a fresh colour.
#include "console/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termcap.h>  // ospeed
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "core/text/cp437.h"

// term.h defines macros that clash with ordinary names.
#undef lines
#undef columns

namespace {

constexpr int kEscapeDelayMs = 25;
constexpr const char* kTooSmallNotice = "Please make the terminal at least 80x25";
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t active = 0;
volatile sig_atomic_t resized = 0;
ScreenModel lastScreen;

// What the signal handlers need, prepared outside them: the terminal
// settings from before the run, and the bytes that take the terminal out of
// the program's mode (so the handler needs only write and tcsetattr).
struct termios shellModes;
bool haveShellModes = false;
char resetBytes[256];
volatile sig_atomic_t resetLength = 0;
bool handlerInstalled[4] = {};
struct sigaction shellWinch;
sigset_t shellMask;
sigset_t waitMask;  // the mask while waiting for a key: resizes come through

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

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// What the writer uses of the terminal type; a null string is one it lacks.
struct Capabilities {
  const char *cup, *clear, *el, *hpa, *vpa, *cr, *cub1, *cud1;
  const char *sgr0, *setaf, *setab, *bold, *dim, *blink;
  bool autoMargins, newlineGlitch;
  bool colours;       // setaf and setab with 8 colours or more
  bool brightAsBold;  // only 8 colours: bright ones drawn bold
};
Capabilities caps;

void LoadCapabilities() {
  caps.cup = Capability("cup");
  caps.clear = Capability("clear");
  caps.el = Capability("el");
  caps.hpa = Capability("hpa");
  caps.vpa = Capability("vpa");
  caps.cr = Capability("cr");
  caps.cub1 = Capability("cub1");
  caps.cud1 = Capability("cud1");
  caps.sgr0 = Capability("sgr0");
  caps.setaf = Capability("setaf");
  caps.setab = Capability("setab");
  caps.bold = Capability("bold");
  caps.dim = Capability("dim");
  caps.blink = Capability("blink");
  caps.autoMargins = Flag("am");
  caps.newlineGlitch = Flag("xenl");
  const int colours = tigetnum(const_cast<char*>("colors"));
  caps.colours = colours >= 8 && caps.setaf != nullptr && caps.setab != nullptr;
  caps.brightAsBold = colours < 16;
  // A terminal with flow control needs no padding, as curses has it; tputs
  // without a curses screen would pad anyway, by the line speed.
  if (Flag("xon")) ospeed = 0;
}

struct TerminalSize {
  int rows = kScreenHeight, cols = kScreenWidth;
};
TerminalSize size;

void QuerySize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    size = {ws.ws_row, ws.ws_col};
    return;
  }
  const int rows = tigetnum(const_cast<char*>("lines"));
  const int cols = tigetnum(const_cast<char*>("cols"));
  size = {rows > 0 ? rows : kScreenHeight, cols > 0 ? cols : kScreenWidth};
}

bool TooSmall() { return size.rows < kScreenHeight || size.cols < kScreenWidth; }

bool HasAlternateScreen() {
  const char* rmcup = Capability("rmcup");
  return rmcup != nullptr && *rmcup != '\0';
}

// Plain attributes, visible cursor, keypad off.
std::string ModeResetBytes() {
  std::string bytes;
  AppendCapability(bytes, "sgr0");
  AppendCapability(bytes, "cnorm");
  AppendCapability(bytes, "rmkx");
  return bytes;
}

// The cursor at the start of the terminal's row `row` (0 the top), the
// screen scrolled a line where that is past the bottom.
std::string StartOfRowBytes(int row) {
  std::string bytes;
  const int last = size.rows - 1;
  if (caps.cup != nullptr) AppendPadded(bytes, tiparm(caps.cup, std::min(row, last), 0));
  if (row > last || caps.cup == nullptr) bytes += "\r\n";
  return bytes;
}

// The terminal as the shell expects it back, as a curses program leaves it:
// the modes above, out of the alternate screen, or where there is none (and
// the run is cut short by a signal) the cursor on a fresh bottom row.
void PrepareResetBytes() {
  std::string bytes = ModeResetBytes();
  if (HasAlternateScreen())
    AppendPadded(bytes, Capability("rmcup"));
  else
    bytes += StartOfRowBytes(size.rows);
  resetLength = 0;
  if (bytes.size() > sizeof resetBytes) return;
  std::memcpy(resetBytes, bytes.data(), bytes.size());
  resetLength = static_cast<sig_atomic_t>(bytes.size());
}

void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; the next read says so
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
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

void OnResize(int) { resized = 1; }

// A signal the program was started with ignored stays ignored. A resize is
// let through only while the program waits for a key, so it never cuts a
// screen's output short.
void InstallSignalHandlers(const bool ignored[4]) {
  for (int i = 0; i < 4; ++i) {
    if (ignored[i]) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kHandledSignals) sigaddset(&action.sa_mask, other);
    handlerInstalled[i] = sigaction(kHandledSignals[i], &action, nullptr) == 0;
  }
  struct sigaction winch {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &shellWinch);
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGWINCH);
  sigprocmask(SIG_BLOCK, &block, &shellMask);
  waitMask = shellMask;
  sigdelset(&waitMask, SIGWINCH);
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
  sigaction(SIGWINCH, &shellWinch, nullptr);
  sigprocmask(SIG_SETMASK, &shellMask, nullptr);
}

// DOS numbers colours blue-green-red, the terminal red-green-blue.
int TerminalColour(int dos) {
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = kBase[dos & 7];
  return (dos & 8) && !caps.brightAsBold ? base + 8 : base;
}
constexpr int kTerminalBlack = 0;

// The attributes set on the terminal. After a reset the colours are the
// terminal's defaults, which need not be ours.
struct Pen {
  bool known = false;
  int colour = -1;     // foreground; -1 for the terminal's default
  bool black = false;  // black background set
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool operator==(const Pen&) const = default;
};

bool IsBlank(Cell cell) { return cell.ch == ' ' || cell.ch == 0; }

// What a glyph of the attribute needs set. A blank shows only its
// background, which is black throughout: an erase gives it where the
// terminal erases in the background colour, and the terminal's own
// background elsewhere.
Pen GlyphPen(std::uint8_t attr) {
  const int fg = attr & 15;
  Pen pen{.known = true};
  pen.blink = (attr & kBlink) != 0;
  if (caps.colours) {
    pen.colour = TerminalColour(fg);
    pen.black = true;
    pen.bold = caps.brightAsBold && fg >= 8;
  } else {
    // No colours: brightness alone, and dark grey below light grey, so the
    // title's fade never darkens on its way up.
    pen.bold = fg > kDarkGray;
    pen.dim = fg == kDarkGray && caps.dim != nullptr;
  }
  return pen;
}

bool DrawsBlank(const Pen& pen) { return pen.known && (pen.black || !caps.colours); }

// What the terminal shows as far as the writer knows: its cells (once it
// has cleared the screen), its attributes and its cursor (row -1 when
// unknown).
struct Display {
  std::array<std::array<Cell, kScreenWidth>, kScreenHeight> cells{};
  Pen pen;
  int row = -1, col = -1;
};
Display display;
bool displayValid = false;  // false: repaint everything after a clear
bool noticeShown = false;   // the too-small notice is up

bool Shows(Cell shown, Cell want) { return shown == want || (IsBlank(shown) && IsBlank(want)); }

std::string GlyphBytes(Cell cell) {
  if (IsBlank(cell)) return " ";
  const char ch = static_cast<char>(cell.ch);
  return Cp437ToUtf8(std::string_view(&ch, 1));
}

// The bytes that bring the display to `want`, and the display they leave.
struct Writer {
  Display d;
  const ScreenModel& want;
  std::string out;

  void Put(const char* text) { AppendPadded(out, text); }

  // A type without sgr0 has no attributes to reset either.
  void ResetPen() {
    if (caps.sgr0) Put(caps.sgr0);
    d.pen = Pen{.known = true};
  }
  void SetBlack() {
    if (caps.colours && !d.pen.black) {
      Put(tiparm(caps.setab, kTerminalBlack));
      d.pen.black = true;
    }
  }

  void SetPen(const Pen& to) {
    Pen& pen = d.pen;
    if (!pen.known || (pen.bold && !to.bold) || (pen.dim && !to.dim) || (pen.blink && !to.blink))
      ResetPen();
    if (to.black) SetBlack();
    if (to.colour >= 0 && pen.colour != to.colour) {
      Put(tiparm(caps.setaf, to.colour));
      pen.colour = to.colour;
    }
    if (to.bold && !pen.bold && caps.bold) Put(caps.bold);
    if (to.dim && !pen.dim) Put(caps.dim);
    if (to.blink && !pen.blink && caps.blink) Put(caps.blink);
    pen.bold = to.bold;
    pen.dim = to.dim;
    pen.blink = to.blink;
  }

  void SetBlankPen() {
    if (!d.pen.known) ResetPen();
    SetBlack();
  }

  // The cells from the cursor up to `col` written again as they are, when
  // the pen as it is draws them all: often shorter than a motion.
  std::string Retyped(int col) const {
    std::string bytes;
    for (int x = d.col; x < col; ++x) {
      const Cell cell = want.cells[d.row][x];
      if (!Shows(d.cells[d.row][x], cell)) return {};
      if (IsBlank(cell) ? !DrawsBlank(d.pen) : !(GlyphPen(cell.attr) == d.pen)) return {};
      bytes += GlyphBytes(cell);
    }
    return bytes;
  }

  void MoveTo(int row, int col) {
    if (d.row == row && d.col == col) return;
    std::string best;
    AppendPadded(best, tiparm(caps.cup, row, col));
    const auto consider = [&](std::string candidate) {
      if (!candidate.empty() && candidate.size() < best.size()) best.swap(candidate);
    };
    const auto padded = [](const char* text) {
      std::string bytes;
      if (text != nullptr) AppendPadded(bytes, text);
      return bytes;
    };
    if (d.row == row && d.col >= 0) {
      if (caps.hpa) consider(padded(tiparm(caps.hpa, col)));
      if (col == 0) consider(padded(caps.cr));
      if (col < d.col && caps.cub1 && d.col - col <= 4) {
        std::string back;
        for (int i = col; i < d.col; ++i) back += padded(caps.cub1);
        consider(back);
      }
      if (col > d.col) consider(Retyped(col));
    } else if (d.row >= 0 && d.col >= 0) {
      if (d.col == col && caps.vpa) consider(padded(tiparm(caps.vpa, row)));
      if (row == d.row + 1 && caps.cud1) {
        if (d.col == col) consider(padded(caps.cud1));
        if (col == 0 && caps.cr) consider(padded(caps.cr) + padded(caps.cud1));
      }
      if (col == 0 && caps.cr && caps.vpa) consider(padded(caps.cr) + padded(tiparm(caps.vpa, row)));
    }
    out += best;
    d.row = row;
    d.col = col;
  }

  // The cursor after a write in the last column is the terminal's own
  // business (some wrap at once, some at the next character).
  void Advance() {
    if (++d.col >= size.cols) d.row = d.col = -1;
  }

  void PutCell(int row, int col, Cell cell) {
    MoveTo(row, col);
    if (IsBlank(cell)) {
      SetBlankPen();
    } else {
      SetPen(GlyphPen(cell.attr));
    }
    out += GlyphBytes(cell);
    d.cells[row][col] = cell;
    Advance();
  }

  void Clear() {
    SetBlankPen();
    Put(caps.clear);
    for (auto& row : d.cells) row.fill(Cell{});
    d.row = d.col = 0;
  }

  void Row(int y) {
    const auto& cells = want.cells[y];
    auto& shown = d.cells[y];
    int first = -1, last = -1, lastGlyph = -1;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!Shows(shown[x], cells[x])) {
        if (first < 0) first = x;
        last = x;
      }
      if (!IsBlank(cells[x])) lastGlyph = x;
    }
    if (first < 0) return;
    const int eraseFrom = std::max(first, lastGlyph + 1);
    // A terminal that wraps at once would scroll after its very last cell.
    const bool lastCellScrolls = caps.autoMargins && !caps.newlineGlitch &&
                                 y == size.rows - 1 && size.cols == kScreenWidth;
    const bool erase = caps.el != nullptr && last - eraseFrom >= 3;
    for (int x = first; x <= (erase ? eraseFrom - 1 : last); ++x) {
      if (Shows(shown[x], cells[x])) continue;
      if (lastCellScrolls && x == kScreenWidth - 1) continue;
      PutCell(y, x, cells[x]);
    }
    if (erase) {
      MoveTo(y, eraseFrom);
      SetBlankPen();
      Put(caps.el);
      for (int x = eraseFrom; x < kScreenWidth; ++x) shown[x] = Cell{};
    }
  }

  void Screen() {
    for (int y = 0; y < kScreenHeight; ++y) Row(y);
    MoveTo(want.cursorY - 1, want.cursorX - 1);
  }
};

void Present(const ScreenModel& screen) {
  lastScreen = screen;
  if (TooSmall()) {
    if (noticeShown) return;
    Writer notice{display, screen, {}};
    notice.SetPen(GlyphPen(kLightGray));
    notice.Put(caps.clear);
    notice.out += kTooSmallNotice;
    WriteOut(notice.out);
    display = Display{};
    displayValid = false;
    noticeShown = true;
    return;
  }
  noticeShown = false;
  // Whichever is shorter: the changes alone, or a clear and every glyph.
  Writer repaint{display, screen, {}};
  repaint.Clear();
  repaint.Screen();
  Writer changes{display, screen, {}};
  const Writer* chosen = &repaint;
  if (displayValid) {
    changes.Screen();
    if (changes.out.size() <= repaint.out.size()) chosen = &changes;
  }
  WriteOut(chosen->out);
  display = chosen->d;
  displayValid = true;
}

// After a resize nothing on the terminal can be trusted.
void Redraw() {
  QuerySize();
  PrepareResetBytes();
  displayValid = false;
  noticeShown = false;
  Present(lastScreen);
}

// No more input can come (the terminal hung up or input ended): the run
// ends as on a hangup, so a pending save's journal stays for the next run.
[[noreturn]] void TerminalLost() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(SIGHUP, &defaults, nullptr);
  OnSignal(SIGHUP);
}

struct InputBuffer {
  unsigned char bytes[64];
  std::size_t at = 0, end = 0;
};
InputBuffer input;

bool Fill() {
  const ssize_t n = read(STDIN_FILENO, input.bytes, sizeof input.bytes);
  if (n <= 0) return false;
  input.at = 0;
  input.end = static_cast<std::size_t>(n);
  return true;
}

// The first byte of a key: waits as long as it takes, redrawing on a resize.
int ReadFirstByte() {
  for (;;) {
    if (input.at < input.end) return input.bytes[input.at++];
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&p, 1, nullptr, &waitMask) < 0) {
      if (errno != EINTR) TerminalLost();
      if (resized) {
        resized = 0;
        Redraw();
      }
      continue;
    }
    errno = 0;
    if (!Fill() && errno != EINTR && errno != EAGAIN) TerminalLost();
  }
}

// The rest of a key: only what arrives within the delay.
int ReadByteWithin(int ms) {
  if (input.at < input.end) return input.bytes[input.at++];
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0 || !Fill()) return -1;
  return input.bytes[input.at++];
}

// The terminal type's key strings, as the console's keys.
KeyDecoder decoder;

void LoadKeyStrings() {
  static constexpr struct {
    const char* name;
    int key;
  } kNamed[] = {
      {"kcuu1", kKeyUp},   {"kcud1", kKeyDown},     {"kcub1", kKeyLeft}, {"kcuf1", kKeyRight},
      {"khome", kKeyHome}, {"kend", kKeyEnd},       {"kpp", kKeyPageUp}, {"knp", kKeyPageDown},
      {"kich1", kKeyInsert}, {"kdch1", kKeyDelete}, {"kbs", kKeyBackspace}, {"kent", kKeyEnter},
  };
  decoder = KeyDecoder{};
  decoder.delayMs = kEscapeDelayMs;
  // Every other key string (function keys and the like) matches nothing.
  for (int i = 0; strnames[i] != nullptr; ++i) {
    const std::string_view name = strnames[i];
    if (!name.starts_with('k')) continue;
    const char* value = Capability(strnames[i]);
    if (value == nullptr || value[0] != '\x1b' || value[1] == '\0') continue;
    int key = kKeyFunction;
    for (const auto& named : kNamed)
      if (name == named.name) key = named.key;
    decoder.keys.push_back({value, key});
  }
}

int ReadTerminalKey() {
  for (;;) {
    int first = TakePendingByte(decoder);
    if (first < 0) first = ReadFirstByte();
    const int key = DecodeKey(decoder, first, ReadByteWithin);
    if (TooSmall()) continue;  // keys typed at a screen nobody can see
    if (key != kNoKey) return key;
  }
}

void DelayTerminal(int ms) {
  timespec left{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The program's terminal mode: keys one at a time without echo, Ctrl-C still
// a signal that ends the run, Enter as the return it is, newlines sent as
// they are.
void SetProgramModes() {
  if (!haveShellModes) return;
  struct termios modes = shellModes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

// The terminal's bytes for a cell attribute, for text written after the run.
std::string AttributeBytes(std::uint8_t attr) {
  std::string bytes;
  AppendCapability(bytes, "sgr0");
  const Pen pen = GlyphPen(attr);
  if (caps.colours) {
    AppendPadded(bytes, tiparm(caps.setaf, pen.colour));
    AppendPadded(bytes, tiparm(caps.setab, kTerminalBlack));
  }
  if (pen.bold) AppendCapability(bytes, "bold");
  if (pen.dim) AppendCapability(bytes, "dim");
  if (pen.blink) AppendCapability(bytes, "blink");
  return bytes;
}

// The last row of the last screen that holds text or the cursor's row
// before it, whichever is lower: what stays on the terminal after the run.
int LastRowKept() {
  const auto blankCell = [](const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; };
  for (int y = kScreenHeight; y > lastScreen.cursorY - 1; --y) {
    const auto& row = lastScreen.cells[y - 1];
    if (!std::all_of(row.begin(), row.end(), blankCell)) return y;
  }
  return lastScreen.cursorY - 1;
}

// The final screen written out once the alternate screen is gone, so that
// what the run showed last stays on the terminal, as it did on DOS.
void PrintFinalScreen() {
  const auto blankCell = [](const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; };
  const int lastRow = LastRowKept();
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
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void Shutdown() {
  if (!active) return;
  // Without an alternate screen the last screen never left the terminal:
  // the cursor goes below it, and it is not written a second time.
  const bool inPlace = !HasAlternateScreen() && displayValid && !noticeShown;
  if (inPlace)
    WriteOut(ModeResetBytes() + StartOfRowBytes(LastRowKept()));
  else
    WriteOut(std::string_view(resetBytes, static_cast<std::size_t>(resetLength)));
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
  active = 0;
  if (!inPlace) PrintFinalScreen();
}

// Why the run cannot use its terminal; empty when it can, and the terminal
// type's entry is then loaded. Asks the terminal database only, so nothing
// reaches the screen.
std::string UnusableTerminal() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "TERM is not set";
  const std::string quoted = std::string("'") + type + "'";
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != 0) {  // 0 is OK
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
  if (!why.empty()) del_curterm(cur_term);
  return why;
}

}  // namespace

TerminalSession::TerminalSession() {
  if (const std::string why = UnusableTerminal(); !why.empty()) throw TerminalUnusable(why);
  LoadCapabilities();
  LoadKeyStrings();
  QuerySize();
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  bool ignored[4] = {};
  for (int i = 0; i < 4; ++i) {
    struct sigaction current {};
    sigaction(kHandledSignals[i], nullptr, &current);
    ignored[i] = current.sa_handler == SIG_IGN;
  }
  PrepareResetBytes();
  lastScreen = ScreenModel{};
  display = Display{};
  displayValid = false;
  noticeShown = false;
  input = InputBuffer{};
  active = 1;
  InstallSignalHandlers(ignored);
  SetProgramModes();
  std::string start;
  AppendCapability(start, "smcup");
  AppendCapability(start, "smkx");
  WriteOut(start);
  InstallConsoleBackend({ReadTerminalKey, DelayTerminal, Present});
}

TerminalSession::~TerminalSession() {
  Shutdown();
  RemoveSignalHandlers();
  InstallConsoleBackend({});
  del_curterm(cur_term);
}

void RestoreTerminal() { Shutdown(); }
