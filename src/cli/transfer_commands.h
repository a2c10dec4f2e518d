// export and import: a team file as JSON and back, for version control and
// restores.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

struct ImportResult {
  int status = 0;       // an exit status
  std::string message;  // for standard error when status is not 0
};

// Writes the team file NAME (in the current directory) whole from the JSON
// text, through the journal, under the directory lock. Invalid text: 65
// and nothing written.
ImportResult ImportTeam(std::string_view text, const std::string& name,
                        std::chrono::milliseconds wait = std::chrono::seconds(5));
