// The rules of squad make-up that the sixteen slots break, with the texts
// the squad check shows for each and a script prints.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/team/team_file.h"

struct BrokenRule {
  std::string_view title;  // shown blinking red
  std::array<std::string_view, 3> message;
  // How the rule's block ends on the screen before its key wait.
  enum class Ending { kSilentWait, kPromptThenBlank, kPrompt } ending;
};

// Every one of the sixteen slots counts, not just the squad size: the
// slots past it are what the game would field from too. In the order the
// screen reports them.
std::vector<BrokenRule> BrokenSquadRules(const SquadArray& squad);
