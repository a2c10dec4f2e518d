// What to send a terminal so that it shows a screen of the cell model, worked
// out from what it shows now: no terminal, no database and no state of its
// own, so a test can run it on any terminal type and feed the bytes to an
// emulator. The terminal backend reads the type's strings once and keeps
// what the terminal shows between calls.
//
// The writer leaves attributes set between updates: a typed character costs
// the character itself, not a reset and a fresh colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

// The terminal type's strings the writer uses, as they are sent: padding
// applied and parameters filled in for every cell, colour and column the
// writer can ask for. An absent string is one the type lacks.
struct TerminalCapabilities {
  using String = std::optional<std::string>;
  std::array<std::array<std::string, kScreenWidth>, kScreenHeight> cup;  // row, column
  std::string clear;
  String el, cr, cub1, cud1, sgr0, bold, dim, blink;
  std::vector<std::string> hpa;       // by column; empty when the type lacks it
  std::vector<std::string> vpa;       // by row; the same
  std::array<std::string, 16> setaf;  // by terminal colour, when `colours`
  std::string setabBlack;             // the same
  bool autoMargins = false, newlineGlitch = false;
  bool colours = false;       // setaf and setab with 8 colours or more
  bool brightAsBold = false;  // only 8 colours: bright ones drawn bold
};

struct TerminalSize {
  int rows = kScreenHeight, cols = kScreenWidth;
};

// The attributes set on the terminal. After a reset the colours are the
// terminal's defaults, which need not be ours.
struct TerminalPen {
  bool known = false;
  int colour = -1;     // foreground; -1 for the terminal's default
  bool black = false;  // black background set
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool operator==(const TerminalPen&) const = default;
};

// What the terminal shows as far as the writer knows: its cells (once it
// has cleared the screen), its attributes and its cursor (row -1 when
// unknown).
struct ShownScreen {
  std::array<std::array<Cell, kScreenWidth>, kScreenHeight> cells{};
  TerminalPen pen;
  int row = -1, col = -1;
  bool valid = false;   // false: nothing on the terminal can be trusted
  bool notice = false;  // the too-small notice is up
};

struct TerminalUpdate {
  std::string bytes;
  ShownScreen shown;
};

// The bytes that bring a terminal of `size` from `shown` to `want`, and what
// it shows after them. A terminal smaller than 80x25 gets a notice instead.
TerminalUpdate WriteScreen(const TerminalCapabilities& caps, TerminalSize size,
                           const ShownScreen& shown, const ScreenModel& want);

inline constexpr const char* kTooSmallNotice = "Please make the terminal at least 80x25";

// The last row (1-based) of `screen` that holds text, or the cursor's row
// before it, whichever is lower: what stays on the terminal after the run.
int LastRowKept(const ScreenModel& screen);

// Those rows as text with their attributes, each ending in a reset and a
// newline, for a terminal that keeps what is written after the run.
std::string FinalScreenBytes(const TerminalCapabilities& caps, const ScreenModel& screen);
