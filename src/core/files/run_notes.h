// What a run has to say on standard error: the saves it recovered, a reset
// it finished or found pending, a file it left alone. Kept in the order it
// happened and said by the command line or the shell, never by the work
// below them, so the screens' terminal is never written over.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct RunNotes {
  std::vector<std::string> lines;  // each begins "stumpmaint: "

  void Add(std::string line) { lines.push_back(std::move(line)); }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};
