/*
 * Stands in for a terminal by answering key reads from a queue filled in advance and by recording
 * delays instead of waiting. The constructor installs it over the current console and the
 * destructor puts that one back, so nested ones must end in reverse order.
 */
#include "console/scripted_console.h"

#include <cstdio>
#include <utility>

ScriptedConsole::ScriptedConsole() {
  // The callbacks hold this, so the object must stay at its address while installed.
  outer = InstallConsoleBackend(ConsoleBackend{
      .readKey =
          [this] {
            if (pending.empty()) throw ScriptExhausted();
            const Pending next = pending.front();
            // Removed before the action runs, so an action that reads or queues keys finds the
            // queue already advanced.
            pending.pop_front();
            // Taken before the key has any effect: the screen the step answers.
            if (next.startsStep) seen.push_back(CurrentScreen());
            if (next.action) next.action();
            return next.key;
          },
      .delay =
          [this](int ms) {
            delays.push_back(ms);
            elapsedMs += ms;
          },
      .present = nullptr,
  });
}

ScriptedConsole::~ScriptedConsole() { RestoreConsole(std::move(outer)); }

ScriptedConsole& ScriptedConsole::Key(int key) {
  pending.push_back({key, true, {}});
  return *this;
}

// Attaches to the key queued last, replacing its earlier action; with an empty queue it does
// nothing.
ScriptedConsole& ScriptedConsole::Then(std::function<void()> action) {
  if (!pending.empty()) pending.back().action = std::move(action);
  return *this;
}

ScriptedConsole& ScriptedConsole::Keys(std::string_view keys) {
  for (char c : keys) Key(static_cast<std::uint8_t>(c));
  return *this;
}

ScriptedConsole& ScriptedConsole::Line(std::string_view text) {
  bool first = true;
  for (char c : text) {
    pending.push_back({static_cast<std::uint8_t>(c), first, {}});
    first = false;
  }
  // For an empty text first is still true, so Enter itself starts the step; after "AB" only A
  // does.
  pending.push_back({kKeyEnter, first, {}});
  return *this;
}

std::string RowText(const ScreenModel& screen, int row) {
  std::string text;
  // Rows count from 1; at() throws for one outside the screen, 0 included.
  for (const Cell& cell : screen.cells.at(row - 1)) text.push_back(static_cast<char>(cell.ch));
  const auto end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string RowText(int row) { return RowText(CurrentScreen(), row); }

std::uint8_t AttrAt(const ScreenModel& screen, int x, int y) {
  return screen.cells.at(y - 1).at(x - 1).attr;
}

std::uint8_t AttrAt(int x, int y) { return AttrAt(CurrentScreen(), x, y); }

std::string ScreenDump(const ScreenModel& screen) {
  std::string dump;
  for (int row = 1; row <= kScreenHeight; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", row);
    dump += number;
    dump += RowText(screen, row);
    dump += '\n';
  }
  return dump;
}
