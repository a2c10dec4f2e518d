// Bytes the real terminal backend sends to a terminal for typical screens,
// and how long a typed character takes to show over a slow line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TerminalFigure {
  std::string what;
  long bytes = 0;         // received on the terminal side
  bool hasGoal = false;
  double limit = 0;       // the goal: fewer bytes than this
  bool atMost = false;    // or, with this, no more than limit
  std::string basis;      // how the limit was reached
  std::string output;     // the bytes themselves, for --verbose
};

// Key to echo over an emulated line of 9,600 bit/s: each byte the program
// sends takes 1.04 ms (10 bits) on the line after the one before it.
struct EchoTiming {
  std::string what;
  std::vector<double> milliseconds;  // one per key, from its write to the last byte of its echo
};

struct TerminalCost {
  std::vector<TerminalFigure> screens;
  std::vector<EchoTiming> slowLink;
};

// Runs the main menu on the terminal backend under a pseudo-terminal of
// 80x25 (TERM=xterm-256color) and counts what the terminal side receives.
TerminalCost MeasureTerminalCost(const std::filesystem::path& parent);
