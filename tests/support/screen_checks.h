// The checks the screen tests share: whole rows of text, the colours rows
// start in, a prompt with the cursor after it, and the run-time error a call
// ends with. Each returns an AssertionResult, so a failure names the caller's
// line and lists every row that differs beside a dump of the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/files/runtime_error.h"

using Rows = std::vector<std::string>;

// Rows `first`, first + 1, ... of the screen read exactly `rows` (trailing
// blanks dropped, as RowText drops them).
::testing::AssertionResult RowsRead(const ScreenModel& screen, int first, const Rows& rows);
// The whole screen: `rows` from the top and every row below them blank.
::testing::AssertionResult ScreenReads(const ScreenModel& screen, const Rows& rows);

// The colour of column 1 of rows `first`, first + 1, ...; kAnyColour skips a row.
inline constexpr int kAnyColour = -1;
::testing::AssertionResult RowColours(const ScreenModel& screen, int first,
                                      const std::vector<int>& colours);

// Row `row` reads `text` (less its trailing blanks) and the cursor waits on
// that row just after the whole of `text`.
::testing::AssertionResult PromptWaits(const ScreenModel& screen, int row, std::string_view text);

// The RuntimeError `call` throws; a failure, and code 0, if it throws none.
template <typename F>
RuntimeError CaughtError(F&& call) {
  try {
    call();
  } catch (const RuntimeError& e) {
    return e;
  }
  ADD_FAILURE() << "no run-time error";
  return RuntimeError(0, "");
}
