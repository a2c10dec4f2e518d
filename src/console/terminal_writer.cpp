#include "console/terminal_writer.h"

#include <algorithm>
#include <string_view>

#include "core/text/cp437.h"

namespace {

// DOS numbers colours blue-green-red, the terminal red-green-blue.
int TerminalColour(const TerminalCapabilities& caps, int dos) {
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = kBase[dos & 7];
  return (dos & 8) && !caps.brightAsBold ? base + 8 : base;
}

bool IsBlank(Cell cell) { return cell.ch == ' ' || cell.ch == 0; }

// What a glyph of the attribute needs set. A blank shows only its
// background, which is black throughout: an erase gives it where the
// terminal erases in the background colour, and the terminal's own
// background elsewhere.
TerminalPen GlyphPen(const TerminalCapabilities& caps, std::uint8_t attr) {
  const int fg = attr & 15;
  TerminalPen pen{.known = true};
  pen.blink = (attr & kBlink) != 0;
  if (caps.colours) {
    pen.colour = TerminalColour(caps, fg);
    pen.black = true;
    pen.bold = caps.brightAsBold && fg >= 8;
  } else {
    // No colours: brightness alone, and dark grey below light grey, so the
    // title's fade never darkens on its way up.
    pen.bold = fg > kDarkGray;
    pen.dim = fg == kDarkGray && caps.dim.has_value();
  }
  return pen;
}

bool Shows(Cell shown, Cell want) { return shown == want || (IsBlank(shown) && IsBlank(want)); }

std::string GlyphBytes(Cell cell) {
  if (IsBlank(cell)) return " ";
  const char ch = static_cast<char>(cell.ch);
  return Cp437ToUtf8(std::string_view(&ch, 1));
}

std::string OrEmpty(const TerminalCapabilities::String& text) { return text.value_or(""); }

// The bytes that bring the shown screen to `want`, and the screen they leave.
struct Writer {
  const TerminalCapabilities& caps;
  TerminalSize size;
  ShownScreen d;
  const ScreenModel& want;
  std::string out;

  void Put(const std::string& text) { out += text; }

  bool DrawsBlank(const TerminalPen& pen) const {
    return pen.known && (pen.black || !caps.colours);
  }

  // A type without sgr0 has no attributes to reset either.
  void ResetPen() {
    if (caps.sgr0) Put(*caps.sgr0);
    d.pen = TerminalPen{.known = true};
  }
  void SetBlack() {
    if (caps.colours && !d.pen.black) {
      Put(caps.setabBlack);
      d.pen.black = true;
    }
  }

  void SetPen(const TerminalPen& to) {
    TerminalPen& pen = d.pen;
    if (!pen.known || (pen.bold && !to.bold) || (pen.dim && !to.dim) || (pen.blink && !to.blink))
      ResetPen();
    if (to.black) SetBlack();
    if (to.colour >= 0 && pen.colour != to.colour) {
      Put(caps.setaf[static_cast<std::size_t>(to.colour)]);
      pen.colour = to.colour;
    }
    if (to.bold && !pen.bold && caps.bold) Put(*caps.bold);
    if (to.dim && !pen.dim) Put(OrEmpty(caps.dim));
    if (to.blink && !pen.blink && caps.blink) Put(*caps.blink);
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
      if (IsBlank(cell) ? !DrawsBlank(d.pen) : !(GlyphPen(caps, cell.attr) == d.pen)) return {};
      bytes += GlyphBytes(cell);
    }
    return bytes;
  }

  void MoveTo(int row, int col) {
    if (d.row == row && d.col == col) return;
    std::string best = caps.cup[row][col];
    const auto consider = [&](std::string candidate) {
      if (!candidate.empty() && candidate.size() < best.size()) best.swap(candidate);
    };
    if (d.row == row && d.col >= 0) {
      if (!caps.hpa.empty()) consider(caps.hpa[col]);
      if (col == 0) consider(OrEmpty(caps.cr));
      if (col < d.col && caps.cub1 && d.col - col <= 4) {
        std::string back;
        for (int i = col; i < d.col; ++i) back += *caps.cub1;
        consider(back);
      }
      if (col > d.col) consider(Retyped(col));
    } else if (d.row >= 0 && d.col >= 0) {
      if (d.col == col && !caps.vpa.empty()) consider(caps.vpa[row]);
      if (row == d.row + 1 && caps.cud1) {
        if (d.col == col) consider(*caps.cud1);
        if (col == 0 && caps.cr) consider(*caps.cr + *caps.cud1);
      }
      if (col == 0 && caps.cr && !caps.vpa.empty()) consider(*caps.cr + caps.vpa[row]);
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
      SetPen(GlyphPen(caps, cell.attr));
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
    const bool lastCellScrolls =
        caps.autoMargins && !caps.newlineGlitch && y == size.rows - 1 && size.cols == kScreenWidth;
    const bool erase = caps.el.has_value() && last - eraseFrom >= 3;
    for (int x = first; x <= (erase ? eraseFrom - 1 : last); ++x) {
      if (Shows(shown[x], cells[x])) continue;
      if (lastCellScrolls && x == kScreenWidth - 1) continue;
      PutCell(y, x, cells[x]);
    }
    if (erase) {
      MoveTo(y, eraseFrom);
      SetBlankPen();
      Put(*caps.el);
      for (int x = eraseFrom; x < kScreenWidth; ++x) shown[x] = Cell{};
    }
  }

  void Screen() {
    for (int y = 0; y < kScreenHeight; ++y) Row(y);
    MoveTo(want.cursorY - 1, want.cursorX - 1);
  }
};

}  // namespace

TerminalUpdate WriteScreen(const TerminalCapabilities& caps, TerminalSize size,
                           const ShownScreen& shown, const ScreenModel& want) {
  if (size.rows < kScreenHeight || size.cols < kScreenWidth) {
    if (shown.notice) return {{}, shown};
    Writer notice{caps, size, shown, want, {}};
    notice.SetPen(GlyphPen(caps, kLightGray));
    notice.Put(caps.clear);
    notice.out += kTooSmallNotice;
    ShownScreen after;
    after.notice = true;
    return {std::move(notice.out), after};
  }
  // Whichever is shorter: the changes alone, or a clear and every glyph.
  Writer repaint{caps, size, shown, want, {}};
  repaint.Clear();
  repaint.Screen();
  Writer changes{caps, size, shown, want, {}};
  Writer* chosen = &repaint;
  if (shown.valid) {
    changes.Screen();
    if (changes.out.size() <= repaint.out.size()) chosen = &changes;
  }
  TerminalUpdate update{std::move(chosen->out), chosen->d};
  update.shown.valid = true;
  update.shown.notice = false;
  return update;
}

int LastRowKept(const ScreenModel& screen) {
  for (int y = kScreenHeight; y > screen.cursorY - 1; --y) {
    const auto& row = screen.cells[y - 1];
    if (!std::all_of(row.begin(), row.end(), IsBlank)) return y;
  }
  return screen.cursorY - 1;
}

namespace {

// The terminal's bytes for a cell attribute, from plain.
std::string AttributeBytes(const TerminalCapabilities& caps, std::uint8_t attr) {
  std::string bytes = OrEmpty(caps.sgr0);
  const TerminalPen pen = GlyphPen(caps, attr);
  if (caps.colours) {
    bytes += caps.setaf[static_cast<std::size_t>(pen.colour)];
    bytes += caps.setabBlack;
  }
  if (pen.bold) bytes += OrEmpty(caps.bold);
  if (pen.dim) bytes += OrEmpty(caps.dim);
  if (pen.blink) bytes += OrEmpty(caps.blink);
  return bytes;
}

}  // namespace

std::string FinalScreenBytes(const TerminalCapabilities& caps, const ScreenModel& screen) {
  const int lastRow = LastRowKept(screen);
  const std::string reset = OrEmpty(caps.sgr0);
  std::string out;
  for (int y = 1; y <= lastRow; ++y) {
    const auto& row = screen.cells[y - 1];
    int width = kScreenWidth;
    while (width > 0 && IsBlank(row[width - 1])) --width;
    int attr = -1;
    for (int x = 0; x < width; ++x) {
      if (row[x].attr != attr) {
        attr = row[x].attr;
        out += AttributeBytes(caps, row[x].attr);
      }
      const char ch = static_cast<char>(row[x].ch);
      out += Cp437ToUtf8(std::string_view(&ch, 1));
    }
    out += reset + "\n";
  }
  return out;
}
