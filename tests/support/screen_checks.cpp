/*
 * Compares a screen with expected text, colours or cursor position and builds the message a
 * failing test prints. The row checks go on after a difference and add the screen dump once at the
 * end, while the prompt check stops at its first mismatch.
 */
#include "support/screen_checks.h"

#include <algorithm>

#include "console/scripted_console.h"

::testing::AssertionResult RowsRead(const ScreenModel& screen, int first, const Rows& rows) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = first + static_cast<int>(i);
    const std::string seen = RowText(screen, row);
    if (seen == rows[i]) continue;
    // Switch to failure at the first difference only; a new result each time would lose the rows
    // already listed.
    if (result) result = ::testing::AssertionFailure();
    result << "row " << row << " reads \"" << seen << "\", not \"" << rows[i] << "\"\n";
  }
  if (!result) result << ScreenDump(screen);
  return result;
}

::testing::AssertionResult ScreenReads(const ScreenModel& screen, const Rows& rows) {
  Rows whole = rows;
  // Padding with empty strings makes the rows below the text count as blank. The maximum keeps a
  // list longer than the screen from being cut short unnoticed.
  whole.resize(std::max<std::size_t>(rows.size(), kScreenHeight));
  return RowsRead(screen, 1, whole);
}

::testing::AssertionResult RowColours(const ScreenModel& screen, int first,
                                      const std::vector<int>& colours) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int row = first + static_cast<int>(i);
    const int seen = AttrAt(screen, 1, row);
    // The colour is read in column 1 alone, so a change further along the row goes unseen here.
    if (colours[i] == kAnyColour || seen == colours[i]) continue;
    if (result) result = ::testing::AssertionFailure();
    result << "row " << row << " starts in colour " << seen << ", not " << colours[i] << "\n";
  }
  if (!result) result << ScreenDump(screen);
  return result;
}

::testing::AssertionResult PromptWaits(const ScreenModel& screen, int row, std::string_view text) {
  // For "Name: " the row must read "Name:" and the cursor be in column 7, after the blank. A text
  // of blanks alone gives npos + 1, which is 0, and so an empty row.
  const std::string_view shown = text.substr(0, text.find_last_not_of(' ') + 1);
  const int column = static_cast<int>(text.size()) + 1;
  if (RowText(screen, row) != shown)
    return ::testing::AssertionFailure() << "row " << row << " reads \"" << RowText(screen, row)
                                         << "\", not \"" << shown << "\"\n"
                                         << ScreenDump(screen);
  if (screen.cursorY != row || screen.cursorX != column)
    return ::testing::AssertionFailure() << "the cursor is at column " << screen.cursorX << " row "
                                         << screen.cursorY << ", not column " << column << " row "
                                         << row << "\n"
                                         << ScreenDump(screen);
  return ::testing::AssertionSuccess();
}
