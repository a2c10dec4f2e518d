/*
 * Feeds a terminal's byte stream to libvterm and compares the result, cell by cell, with what a
 * terminal type should show of the screen model. Both sides are brought to the same form,
 * ShownCell: Projected derives it from a model cell, and At reads it from the emulator.
 * Differences sets the two against each other and turns mismatches into text for a test failure.
 * Both sides must treat blanks alike, or cells that look the same would count as different.
 */
#include "emulated_terminal.h"

#include <vterm.h>

#include <stdexcept>

#include "core/text/cp437.h"

namespace {

// The palette index of a DOS colour's base (blue-green-red order there,
// red-green-blue on terminals).
constexpr int kPaletteOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell never written may hold 0, which looks the same as a space.
bool Blank(Cell cell) { return cell.ch == ' ' || cell.ch == 0; }

// Encodes one code point. The box line U+2500 takes the three-byte branch: 0xE0 | 2, 0x80 | 0x14
// and 0x80 | 0 give E2 94 80.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int PaletteIndex(const VTermColor& colour, bool background) {
  // Tested before the index, because libvterm marks a default colour with a flag that can stand
  // beside an index or RGB value.
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // Projected never yields -2, so such a colour is bound to be reported as a difference.
  return -2;  // a colour by its RGB value, which the writer never sends
}

std::string Describe(const ShownCell& cell) {
  return "'" + cell.glyph + "' colour " + std::to_string(cell.colour) + " on " +
         std::to_string(cell.background) + (cell.bold ? " bold" : "") +
         (cell.blink ? " blink" : "") + (cell.reverse ? " reverse" : "");
}

}  // namespace

ShownCell Projected(const TerminalType& type, Cell cell) {
  ShownCell shown;
  const int fg = cell.attr & 15;
  // Set before the return for blanks, since a blank still shows its background. Without a palette
  // it stays -1, the terminal's default.
  if (type.palette > 0) shown.background = 0;
  if (Blank(cell)) {
    shown.glyph = " ";
    return shown;
  }
  const char ch = static_cast<char>(cell.ch);
  shown.glyph = Cp437ToUtf8(std::string_view(&ch, 1));
  shown.blink = (cell.attr & kBlink) != 0;
  if (type.palette == 16) {
    // Light red, DOS 12, has base 4, which maps to palette 1; adding the bright bit gives 9. With
    // 8 colours the same cell becomes colour 1 in bold.
    shown.colour = kPaletteOfDos[fg & 7] + (fg & 8);
  } else if (type.palette == 8) {
    shown.colour = kPaletteOfDos[fg & 7];
    shown.bold = fg >= 8;
  } else {
    shown.bold = fg > kDarkGray;  // brightness alone, dark grey with the dark ones
  }
  return shown;
}

EmulatedTerminal::EmulatedTerminal(TerminalSize size)
    : vt_(vterm_new(size.rows, size.cols)), size_(size) {
  if (vt_ == nullptr) throw std::runtime_error("libvterm made no terminal");
  vterm_set_utf8(vt_, 1);
  // Obtaining the screen here creates libvterm's screen layer before any input arrives, and the
  // hard reset gives it a cleared start.
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

EmulatedTerminal::~EmulatedTerminal() { vterm_free(vt_); }

void EmulatedTerminal::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(vterm_obtain_screen(vt_));
}

ShownCell EmulatedTerminal::At(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row, col}, &cell);
  ShownCell shown;
  // A cell can hold a base character followed by combining ones; a 0 ends the list when it is not
  // full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    AppendUtf8(shown.glyph, cell.chars[i]);
  const bool blank = shown.glyph.empty() || shown.glyph == " ";
  shown.background = PaletteIndex(cell.bg, true);
  // Kept even for a blank, where reverse video is visible. Projected never sets it, so a reversed
  // cell counts as a difference.
  shown.reverse = cell.attrs.reverse;
  if (blank) {
    shown.glyph = " ";  // a blank shows its background alone
  } else {
    shown.colour = PaletteIndex(cell.fg, false);
    shown.bold = cell.attrs.bold;
    shown.blink = cell.attrs.blink;
  }
  return shown;
}

int EmulatedTerminal::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int EmulatedTerminal::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

// Blank cells come back as spaces, so the row keeps its full width. Positions in the string are
// bytes, and a glyph outside ASCII takes several.
std::string EmulatedTerminal::RowText(int row) const {
  std::string text;
  for (int col = 0; col < size_.cols; ++col) text += At(row, col).glyph;
  return text;
}

// Reads the whole 80x25 area through At, so the emulator must be at least that large.
std::string EmulatedTerminal::Differences(const TerminalType& type, const ScreenModel& want) const {
  std::string report;
  int reported = 0;
  for (int row = 0; row < kScreenHeight; ++row) {
    for (int col = 0; col < kScreenWidth; ++col) {
      // Writing there would scroll the screen: such a type never shows it.
      if (type.wrapsAtOnce && row == size_.rows - 1 && col == size_.cols - 1) continue;
      const ShownCell expected = Projected(type, want.cells[row][col]);
      const ShownCell shown = At(row, col);
      if (shown == expected) continue;
      // Only the first five cells are described, the rest counted: 7 differing cells give five
      // lines and "2 more cells differ".
      if (++reported <= 5)
        report += "row " + std::to_string(row + 1) + " col " + std::to_string(col + 1) +
                  ": shows " + Describe(shown) + ", wanted " + Describe(expected) + "\n";
    }
  }
  if (reported > 5) report += std::to_string(reported - 5) + " more cells differ\n";
  // The model's cursor counts from 1, the emulator's from 0.
  if (CursorRow() != want.cursorY - 1 || CursorCol() != want.cursorX - 1)
    report += "cursor at row " + std::to_string(CursorRow() + 1) + " col " +
              std::to_string(CursorCol() + 1) + ", wanted row " + std::to_string(want.cursorY) +
              " col " + std::to_string(want.cursorX) + "\n";
  if (!report.empty()) {
    report = std::string(type.name) + ":\n" + report;
    for (int row = 0; row < kScreenHeight; ++row) report += "|" + RowText(row) + "|\n";
  }
  return report;
}
