/*
 * Keeps the cell model and the installed backend in two variables that the functions here share.
 * Output calls change only the model; the backend is shown it through PresentScreen, which ReadKey
 * and Delay call before they wait. Text passes cell by cell through PutChar, which wraps and
 * scrolls within the window, and ReadLine echoes through it and erases with CursorBack.
 */
#include "console/console.h"

#include <algorithm>
#include <utility>

namespace {

ScreenModel screen;
ConsoleBackend backend;

// Copies from the top down, so a row is read before it is overwritten. As y is 1-based, cells[y]
// is the row below y: at y = 1, index 1 goes into index 0.
void ScrollWindowUp() {
  for (int y = screen.winTop; y < screen.winBottom; ++y)
    for (int x = screen.winLeft; x <= screen.winRight; ++x)
      screen.cells[y - 1][x - 1] = screen.cells[y][x - 1];
  for (int x = screen.winLeft; x <= screen.winRight; ++x)
    screen.cells[screen.winBottom - 1][x - 1] = Cell{' ', screen.attr};
}

// Moves the cursor to the start of the next window row, scrolling when it
// would pass the bottom.
void NewLine() {
  screen.cursorX = screen.winLeft;
  if (screen.cursorY >= screen.winBottom)
    ScrollWindowUp();
  else
    ++screen.cursorY;
}

// Wraps as soon as the last column is filled, so the cursor stays inside the window. An
// 80-character WriteLn from column 1 of a full-width window thus moves down two rows.
void PutChar(std::uint8_t ch) {
  screen.cells[screen.cursorY - 1][screen.cursorX - 1] = Cell{ch, screen.attr};
  if (screen.cursorX >= screen.winRight)
    NewLine();
  else
    ++screen.cursorX;
}

// Steps the cursor one cell back along the window, up a row at the left edge.
bool CursorBack() {
  if (screen.cursorX > screen.winLeft) {
    --screen.cursorX;
    return true;
  }
  if (screen.cursorY > screen.winTop) {
    --screen.cursorY;
    screen.cursorX = screen.winRight;
    return true;
  }
  return false;
}

}  // namespace

ConsoleState InstallConsoleBackend(ConsoleBackend newBackend) {
  // The old screen must be copied here, before the next line resets it.
  ConsoleState previous{std::exchange(backend, std::move(newBackend)), screen};
  screen = ScreenModel{};
  return previous;
}

void RestoreConsole(ConsoleState state) {
  backend = std::move(state.backend);
  screen = state.screen;
}

const ScreenModel& CurrentScreen() { return screen; }

void ClrScr() {
  for (int y = screen.winTop; y <= screen.winBottom; ++y)
    for (int x = screen.winLeft; x <= screen.winRight; ++x)
      screen.cells[y - 1][x - 1] = Cell{' ', screen.attr};
  screen.cursorX = screen.winLeft;
  screen.cursorY = screen.winTop;
}

void ClrEol() {
  for (int x = screen.cursorX; x <= screen.winRight; ++x)
    screen.cells[screen.cursorY - 1][x - 1] = Cell{' ', screen.attr};
}

void GotoXY(int x, int y) {
  // Both are 1-based, hence the -1: column 5 of a window starting at 10 is absolute 14.
  const int absX = screen.winLeft + x - 1;
  const int absY = screen.winTop + y - 1;
  if (x < 1 || y < 1 || absX > screen.winRight || absY > screen.winBottom) return;
  screen.cursorX = absX;
  screen.cursorY = absY;
}

int WhereX() { return screen.cursorX - screen.winLeft + 1; }
int WhereY() { return screen.cursorY - screen.winTop + 1; }

void TextColor(std::uint8_t attr) { screen.attr = attr; }
std::uint8_t TextAttr() { return screen.attr; }

void Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenWidth || bottom > kScreenHeight ||
      left > right || top > bottom)
    return;
  screen.winLeft = left;
  screen.winTop = top;
  screen.winRight = right;
  screen.winBottom = bottom;
  screen.cursorX = left;
  screen.cursorY = top;
}

void Write(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void WriteLn(std::string_view text) {
  Write(text);
  NewLine();
}

void PresentScreen() {
  if (backend.present) backend.present(screen);
}

int ReadKey() {
  PresentScreen();
  if (!backend.readKey) throw ConsoleDetached();
  return backend.readKey();
}

void Delay(int ms) {
  PresentScreen();
  // A wait of zero or less still brings the display up to date.
  if (backend.delay && ms > 0) backend.delay(ms);
}

std::string ReadLine(std::size_t maxLength) {
  std::string line;
  for (;;) {
    const int key = ReadKey();
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace || key == 127) {
      // Stops erasing at the start of the entry, so the prompt before it stays.
      if (line.empty()) continue;
      line.pop_back();
      // False at the window's top left, when the entry's start has scrolled away: the character
      // still leaves the line, but no cell is blanked.
      if (CursorBack()) {
        screen.cells[screen.cursorY - 1][screen.cursorX - 1] = Cell{' ', screen.attr};
      }
    } else if (key == kKeyEscape || key == 21 /* Ctrl-U */) {
      while (!line.empty()) {
        line.pop_back();
        if (CursorBack())
          screen.cells[screen.cursorY - 1][screen.cursorX - 1] = Cell{' ', screen.attr};
      }
    } else if (key >= 32 && key <= 255 && key != 127 && line.size() < maxLength) {
      line.push_back(static_cast<char>(key));
      PutChar(static_cast<std::uint8_t>(key));
    }
  }
  NewLine();
  return line;
}
