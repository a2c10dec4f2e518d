// The real terminal behind the console: loads the terminal type's strings
// from the terminal database once (through tputs, which alone understands
// their delays), sends what the terminal writer makes of each screen, and
// reads the keyboard. No other file knows the terminal.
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
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "core/text/cp437.h"
#include "console/terminal_writer.h"

// term.h defines macros that clash with ordinary names.
#undef lines
#undef columns

namespace {

constexpr int kEscapeDelayMs = 25;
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

std::optional<std::string> PaddedCapability(const char* name) {
  const char* value = Capability(name);
  if (value == nullptr) return std::nullopt;
  std::string bytes;
  AppendPadded(bytes, value);
  return bytes;
}

// The loaded terminal type's strings as the writer takes them, read once:
// every parameter the writer can ask for filled in, and padded.
TerminalCapabilities LoadCapabilities() {
  TerminalCapabilities caps;
  const char* cup = Capability("cup");
  for (int row = 0; row < kScreenHeight; ++row)
    for (int col = 0; col < kScreenWidth; ++col)
      AppendPadded(caps.cup[row][col], tiparm(cup, row, col));
  AppendCapability(caps.clear, "clear");
  caps.el = PaddedCapability("el");
  caps.cr = PaddedCapability("cr");
  caps.cub1 = PaddedCapability("cub1");
  caps.cud1 = PaddedCapability("cud1");
  caps.sgr0 = PaddedCapability("sgr0");
  caps.bold = PaddedCapability("bold");
  caps.dim = PaddedCapability("dim");
  caps.blink = PaddedCapability("blink");
  if (const char* hpa = Capability("hpa")) {
    caps.hpa.resize(kScreenWidth);
    for (int col = 0; col < kScreenWidth; ++col) AppendPadded(caps.hpa[col], tiparm(hpa, col));
  }
  if (const char* vpa = Capability("vpa")) {
    caps.vpa.resize(kScreenHeight);
    for (int row = 0; row < kScreenHeight; ++row) AppendPadded(caps.vpa[row], tiparm(vpa, row));
  }
  caps.autoMargins = Flag("am");
  caps.newlineGlitch = Flag("xenl");
  const int colours = tigetnum(const_cast<char*>("colors"));
  const char* setaf = Capability("setaf");
  const char* setab = Capability("setab");
  caps.colours = colours >= 8 && setaf != nullptr && setab != nullptr;
  caps.brightAsBold = colours < 16;
  if (caps.colours) {
    for (int colour = 0; colour < 16; ++colour)
      AppendPadded(caps.setaf[colour], tiparm(setaf, colour));
    AppendPadded(caps.setabBlack, tiparm(setab, 0));  // black
  }
  return caps;
}

// A terminal with flow control needs no padding, as curses has it; tputs
// without a curses screen would pad anyway, by the line speed.
void SetPadding() {
  if (Flag("xon")) ospeed = 0;
}

TerminalCapabilities caps;

TerminalSize size;
ShownScreen shown;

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
  const char* cup = Capability("cup");
  if (cup != nullptr) AppendPadded(bytes, tiparm(cup, std::min(row, last), 0));
  if (row > last || cup == nullptr) bytes += "\r\n";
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

void Present(const ScreenModel& screen) {
  lastScreen = screen;
  TerminalUpdate update = WriteScreen(caps, size, shown, screen);
  WriteOut(update.bytes);
  shown = update.shown;
}

// After a resize nothing on the terminal can be trusted.
void Redraw() {
  QuerySize();
  PrepareResetBytes();
  shown.valid = false;
  shown.notice = false;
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

// A build with tests lets the end-to-end tests set the length of every wait
// (STUMPMAINT_TEST_WAIT_MS=N), so that the title's half seconds do not make
// each run slow; the packaged build has no such clock and always waits.
#ifdef STUMP_TEST_CLOCK
int WaitLength(int ms) {
  const char* fixed = std::getenv("STUMPMAINT_TEST_WAIT_MS");
  if (fixed == nullptr || *fixed == '\0') return ms;
  char* end = nullptr;
  const long length = std::strtol(fixed, &end, 10);
  return *end == '\0' && length >= 0 && length <= ms ? static_cast<int>(length) : ms;
}
#else
int WaitLength(int ms) { return ms; }
#endif

void DelayTerminal(int ms) {
  ms = WaitLength(ms);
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

// The final screen written out once the alternate screen is gone, so that
// what the run showed last stays on the terminal, as it did on DOS.
void PrintFinalScreen() {
  const std::string out = FinalScreenBytes(caps, lastScreen);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void Shutdown() {
  if (!active) return;
  // Without an alternate screen the last screen never left the terminal:
  // the cursor goes below it, and it is not written a second time.
  const bool inPlace = !HasAlternateScreen() && shown.valid && !shown.notice;
  if (inPlace)
    WriteOut(ModeResetBytes() + StartOfRowBytes(LastRowKept(lastScreen)));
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

TerminalCapabilities LoadTerminalCapabilities(const std::string& type) {
  TERMINAL* running = cur_term;
  const auto runningSpeed = ospeed;
  int status = 0;
  if (setupterm(type.c_str(), STDOUT_FILENO, &status) != 0)
    throw TerminalUnusable("unknown terminal type '" + type + "'");
  SetPadding();
  TerminalCapabilities loaded = LoadCapabilities();
  del_curterm(cur_term);
  set_curterm(running);
  ospeed = runningSpeed;
  return loaded;
}

TerminalSession::TerminalSession() {
  if (const std::string why = UnusableTerminal(); !why.empty()) throw TerminalUnusable(why);
  SetPadding();
  caps = LoadCapabilities();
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
  shown = ShownScreen{};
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
