// The terminal writer's bytes fed to libvterm, an emulator of an xterm-like
// terminal, and what it then shows held against what each terminal type can
// show of the cell model: the model's projection onto that type.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal_writer.h"

struct VTerm;

// What a terminal type shows of a cell, as the emulator reports it.
struct ShownCell {
  std::string glyph;  // UTF-8; a blank is " "
  int colour = -1;    // palette index; -1 the terminal's default
  int background = -1;
  bool bold = false, blink = false, reverse = false;
  bool operator==(const ShownCell&) const = default;
};

// A terminal type and what it can show: its palette (0 none, 8 with
// brightness as bold, 16) and whether it wraps at once after the last
// column, so that nothing is ever written in the bottom right cell.
struct TerminalType {
  const char* name;
  int palette;
  bool wrapsAtOnce;
};
inline constexpr TerminalType kTerminalTypes[] = {
    {"xterm-256color", 16, false}, {"xterm", 8, false}, {"screen", 8, false},
    {"linux", 8, false},           {"vt100", 0, false}, {"ansi", 8, true},
};

inline void PrintTo(const TerminalType& type, std::ostream* out) { *out << type.name; }

// What a cell of the model looks like on the type: the DOS colour in the
// terminal's palette order (or brightness alone without colours), always on
// black; a blank is its background only.
ShownCell Projected(const TerminalType& type, Cell cell);

class EmulatedTerminal {
 public:
  EmulatedTerminal(TerminalSize size);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void Feed(std::string_view bytes);
  ShownCell At(int row, int col) const;  // 0-based
  int CursorRow() const;
  int CursorCol() const;
  std::string RowText(int row) const;

  // Where the emulator, after the writer's bytes, shows something other
  // than the type's projection of `want` (cells of the 80x25 screen and the
  // cursor); empty when it shows exactly that.
  std::string Differences(const TerminalType& type, const ScreenModel& want) const;

 private:
  VTerm* vt_;
  TerminalSize size_;
};
