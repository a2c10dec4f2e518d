// The 80x25 text console every screen draws on: a cell model with a cursor
// and a text window, keyboard input and a millisecond clock. Screens use only
// these functions; where the cells end up (a real terminal or a test script)
// is decided by the backend installed with InstallConsoleBackend.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

// Standard PC text colours; add kBlink for a blinking foreground.
enum Colour : std::uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
  kBrown = 6, kLightGray = 7, kDarkGray = 8, kLightBlue = 9, kLightGreen = 10,
  kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};
inline constexpr std::uint8_t kBlink = 128;

// One screen cell: a code page 437 byte and its attribute (foreground 0-15
// plus the blink bit; the background is always black).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kLightGray;
  bool operator==(const Cell&) const = default;
};

// The whole visible state. Coordinates are 1-based and absolute here; the
// public functions below take window-relative ones, as the DOS console did.
struct ScreenModel {
  std::array<std::array<Cell, kScreenWidth>, kScreenHeight> cells{};
  int cursorX = 1, cursorY = 1;  // absolute
  int winLeft = 1, winTop = 1, winRight = kScreenWidth, winBottom = kScreenHeight;
  std::uint8_t attr = kLightGray;
};

// Key codes: 0-255 are code page 437 bytes (Enter is 13, Backspace 8,
// Escape 27). Arrow, function and editing keys arrive as one code above 255,
// so no such key can ever match a command letter.
enum Key : int {
  kKeyEnter = 13,
  kKeyBackspace = 8,
  kKeyEscape = 27,
  kKeySpecial = 256,  // any non-character key; exact codes follow
  kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyHome, kKeyEnd,
  kKeyPageUp, kKeyPageDown, kKeyInsert, kKeyDelete, kKeyFunction,
};

// What a console is plugged into. The terminal backend renders and reads a
// real terminal; the scripted console of the tests replays queued keys.
struct ConsoleBackend {
  std::function<int()> readKey;              // blocks until a key arrives
  std::function<void(int ms)> delay;         // waits ms milliseconds
  std::function<void(const ScreenModel&)> present;  // bring the display up to date
};

// What a console is plugged into, with the screen drawn on it: kept by a
// console installed over another, so that it can put the outer one back.
struct ConsoleState {
  ConsoleBackend backend;
  ScreenModel screen;
};

// Installs the backend every console call goes through and resets the screen
// to an empty 80x25 window; returns what it replaced. Passing an empty
// backend detaches it: a key read then throws ConsoleDetached.
ConsoleState InstallConsoleBackend(ConsoleBackend backend);
void RestoreConsole(ConsoleState state);

// A read with no backend is a fault of the caller's set-up; answering it with
// Enter would spin a prompt that retries for ever.
struct ConsoleDetached : std::logic_error {
  ConsoleDetached() : std::logic_error("a key was read with no console attached") {}
};
const ScreenModel& CurrentScreen();

// Output, all inside the current text window.
void ClrScr();              // clear the window, cursor to its top left
void ClrEol();              // clear from the cursor to the window's right edge
void GotoXY(int x, int y);  // window-relative; ignored when outside the window
int WhereX();               // window-relative cursor column
int WhereY();               // window-relative cursor row
void TextColor(std::uint8_t attr);
std::uint8_t TextAttr();
// Absolute corners; an invalid rectangle is ignored. Puts the cursor at the
// window's top left.
void Window(int left, int top, int right, int bottom);
void Write(std::string_view text);       // wraps at the right edge, scrolls at the bottom
void WriteLn(std::string_view text = {});  // Write, then to the start of the next row

// Brings the display up to date with the screen as it stands. Every wait
// below does it first; a run that ends with no wait after its last steps
// calls it so that the display shows what they drew.
void PresentScreen();

// Input. The display is brought up to date before every wait.
int ReadKey();                 // one key, no echo
void Delay(int ms);
// A typed line, echoed in the current colour, with Backspace and line
// clearing (Escape, Ctrl-U); at most maxLength characters. Enter ends it and
// moves the cursor to the start of the next row.
std::string ReadLine(std::size_t maxLength = 255);
