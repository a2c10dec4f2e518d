// Bytes the real ncurses backend sends to a terminal for typical screens.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TerminalFigure {
  std::string what;
  long bytes = 0;         // received on the terminal side
  bool hasGoal = false;
  double limit = 0;       // the goal: fewer bytes than this
  std::string basis;      // how the limit was reached
  std::string output;     // the bytes themselves, for --verbose
};

// Runs the main menu on the terminal backend under a pseudo-terminal of
// 80x25 (TERM=xterm-256color) and counts what the terminal side receives.
std::vector<TerminalFigure> MeasureTerminalCost(const std::filesystem::path& parent);
