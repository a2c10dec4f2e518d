/*
 * Checks the 80 by 25 character screen held by the console: wrapping, scrolling, windows, colours
 * and the virtual clock. A ScriptedConsole supplies the screen, the writing calls change it, and
 * the tests read it back. RowText and AttrAt count from the corner of the screen, while GotoXY,
 * WhereX and WhereY count from the corner of the current window. RowText leaves out trailing
 * blanks, so a cleared row reads as an empty string.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/scripted_console.h"

namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(ScreenModel, WritesWrapAtTheRightEdgeAndScrollPastTheBottom) {
  ScriptedConsole script;
  ClrScr();
  Write(Repeat('a', 80) + "b");
  EXPECT_EQ(RowText(1), Repeat('a', 80));
  EXPECT_EQ(RowText(2), "b");
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 2);

  ClrScr();
  for (int row = 1; row <= 25; ++row) WriteLn("row " + std::to_string(row));
  // The 25th line end scrolled once: row 1 is gone, the bottom row is empty.
  EXPECT_EQ(RowText(1), "row 2");
  EXPECT_EQ(RowText(24), "row 25");
  EXPECT_EQ(RowText(25), "");
  EXPECT_EQ(WhereY(), 25);
}

TEST(ScreenModel, TheLastCellOfTheScreenScrollsAsTheCursorPassesIt) {
  ScriptedConsole script;
  ClrScr();
  GotoXY(1, 25);
  // The 80th character alone causes the scroll; it does not wait for an 81st to be written.
  Write(Repeat('z', 80));
  EXPECT_EQ(RowText(24), Repeat('z', 80));
  EXPECT_EQ(RowText(25), "");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST(ScreenModel, WindowConfinesWritingClearingAndScrolling) {
  ScriptedConsole script;
  ClrScr();
  for (int row = 1; row <= 10; ++row) {
    GotoXY(1, row);
    Write(Repeat('.', 80));
  }
  // Columns 35 to 80 and rows 4 to 8 make a window of 46 by 5, and setting it puts the cursor at
  // its top left corner.
  Window(35, 4, 80, 8);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  ClrScr();
  EXPECT_EQ(RowText(4), Repeat('.', 34));
  EXPECT_EQ(RowText(3), Repeat('.', 80));
  EXPECT_EQ(RowText(9), Repeat('.', 80));

  GotoXY(2, 3);
  Write("hi");
  EXPECT_EQ(RowText(6), Repeat('.', 34) + " hi");  // window column 2 is column 36

  // Six lines in a five-row window scroll only the window, twice.
  ClrScr();
  // The fifth and the sixth line end each scroll, so w1 and w2 are lost, w3 is on top and the
  // window's last row stays blank.
  for (int i = 1; i <= 6; ++i) WriteLn("w" + std::to_string(i));
  EXPECT_EQ(RowText(4), Repeat('.', 34) + "w3");
  EXPECT_EQ(RowText(7), Repeat('.', 34) + "w6");
  EXPECT_EQ(RowText(8), Repeat('.', 34));
  EXPECT_EQ(RowText(9), Repeat('.', 80));

  // Wrapping happens at the window's own right edge (46 columns wide).
  ClrScr();
  Write(Repeat('x', 47));
  EXPECT_EQ(RowText(4), Repeat('.', 34) + Repeat('x', 46));
  EXPECT_EQ(RowText(5), Repeat('.', 34) + "x");

  // Clear to end of line stops at the window's edge, not the screen's.
  Window(1, 1, 40, 25);
  GotoXY(1, 10);
  ClrEol();
  EXPECT_EQ(RowText(10), Repeat(' ', 40) + Repeat('.', 40));

  Window(1, 1, 80, 25);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST(ScreenModel, PositionsOutsideTheWindowAndBadWindowsAreIgnored) {
  ScriptedConsole script;
  GotoXY(10, 5);
  GotoXY(81, 1);
  GotoXY(1, 26);
  GotoXY(0, 3);
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(WhereY(), 5);
  // The first window has its left edge past its right one and the second is wider than the screen.
  // A refused window does not send the cursor home either.
  Window(50, 1, 40, 25);
  Window(1, 1, 81, 25);
  EXPECT_EQ(CurrentScreen().winRight, 80);
  EXPECT_EQ(WhereX(), 10);
}

TEST(ScreenModel, EachCellKeepsTheColourItWasWrittenIn) {
  ScriptedConsole script;
  ClrScr();
  TextColor(kGreen);
  Write("ab");
  TextColor(kRed | kBlink);
  Write("c");
  TextColor(kYellow);
  WriteLn("d");
  EXPECT_EQ(AttrAt(1, 1), kGreen);
  EXPECT_EQ(AttrAt(2, 1), kGreen);
  // The blink bit, 128, is added to red, 4.
  EXPECT_EQ(AttrAt(3, 1), 132);
  EXPECT_EQ(AttrAt(4, 1), kYellow);
  EXPECT_EQ(RowText(1), "abcd");
}

TEST(ScreenModel, WaitsAdvanceTheVirtualClockOnly) {
  ScriptedConsole script;
  Delay(500);
  Delay(250);
  EXPECT_EQ(script.elapsedMs, 750);
  EXPECT_EQ(script.delays, (std::vector<int>{500, 250}));
}

}  // namespace
