// Shared by the creation tests: dialogues of prompt and answer, and record
// comparison that names the offsets where two records part.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "core/record/team_record.h"

// One question: the row it must stand on when the answer is typed, its text,
// and the line typed.
struct Exchange {
  int row;
  std::string prompt;
  std::string answer;
  int step = -1;  // index into ScriptedConsole::seen, set when queued
};
using Dialogue = std::vector<Exchange>;

// The index in `seen` that the next step queued will have.
inline int QueuedSteps(const ScriptedConsole& script) {
  const auto waiting =
      std::count_if(script.pending.begin(), script.pending.end(),
                    [](const ScriptedConsole::Pending& p) { return p.startsStep; });
  return static_cast<int>(script.seen.size() + static_cast<std::size_t>(waiting));
}

inline void Queue(ScriptedConsole& script, Dialogue& dialogue) {
  for (Exchange& e : dialogue) {
    e.step = QueuedSteps(script);
    script.Line(e.answer);
  }
}

inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each answer was typed with its question alone on its row.
inline void ExpectAsked(const ScriptedConsole& script, const Dialogue& dialogue) {
  for (const Exchange& e : dialogue) {
    ASSERT_LT(e.step, static_cast<int>(script.seen.size())) << "never asked: " << e.prompt;
    const ScreenModel& screen = script.seen[static_cast<std::size_t>(e.step)];
    EXPECT_EQ(RowText(screen, e.row), TrimRight(e.prompt))
        << "answer " << e.answer << " (step " << e.step << ")\n"
        << ScreenDump(screen);
  }
}

inline ::testing::AssertionResult SameRecord(const TeamRecord& actual, const TeamRecord& expected) {
  const std::uint8_t* a = RecordBytes(actual);
  const std::uint8_t* b = RecordBytes(expected);
  std::ostringstream out;
  int differences = 0;
  for (std::size_t i = 0; i < kTeamRecordSize; ++i) {
    if (a[i] == b[i]) continue;
    if (++differences <= 12)
      out << " offset " << i << ": " << int{a[i]} << " not " << int{b[i]} << ";";
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " bytes differ:" << out.str();
}
