// A console with no terminal: keys come from a queue, waits cost nothing and
// advance a virtual clock, and every cell can be read back. The tests drive
// whole screens through it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

// Thrown when a screen asks for input the script does not hold, so a test
// that stops early fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the script has no more input") {}
};

// Installs itself as the console for its lifetime; one made while another is
// installed puts that one back, screen and all, when it ends.
struct ScriptedConsole {
  ScriptedConsole();
  ~ScriptedConsole();
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  // Queue input. Each call is one step of the script.
  ScriptedConsole& Key(int key);
  ScriptedConsole& Keys(std::string_view keys);  // one step per character
  ScriptedConsole& Line(std::string_view text);  // the characters, then Enter
  // Runs the action when the key queued last is taken, before the screen
  // sees it: what another program does meanwhile.
  ScriptedConsole& Then(std::function<void()> action);

  bool Finished() const { return pending.empty(); }

  // The screen as it was when each step's first key was taken, in order.
  std::vector<ScreenModel> seen;
  std::vector<int> delays;  // every wait asked for, in milliseconds
  long long elapsedMs = 0;

  ConsoleState outer;

  struct Pending {
    int key;
    bool startsStep;
    std::function<void()> action;
  };
  std::deque<Pending> pending;
};

// Reading the model back. Rows and columns are 1-based and absolute.
std::string RowText(const ScreenModel& screen, int row);  // trailing blanks dropped
std::string RowText(int row);                             // of the current screen
std::uint8_t AttrAt(const ScreenModel& screen, int x, int y);
std::uint8_t AttrAt(int x, int y);
std::string ScreenDump(const ScreenModel& screen);  // all 25 rows, for failure messages
