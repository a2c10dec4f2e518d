/*
 * Holds a squad against fixed minimums for batting roles, bowlers and keepers and returns the
 * rules it breaks, each with its screen texts. One pass over the slots makes the tallies, which
 * then decide each entry of a table whose order is the order of the result. An empty result means
 * no rule is broken.
 */
#include "core/team/squad_rules.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/record/player_style.h"
#include "core/team/team_file.h"

namespace {

struct Counts {
  std::int16_t openers = 0, top = 0, middle = 0, tail = 0, bowlers = 0, keepers = 0;
};

// Style and role are tested independently, so one player can raise several tallies: a bowler whose
// role is Tail adds to both bowlers and tail.
Counts CountSquad(const SquadArray& squad) {
  Counts c;
  for (int i = 1; i <= kMaxSquad; ++i) {
    const TeamRecord& player = squad[i];
    if (IsBowlingStyle(player.Style)) ++c.bowlers;
    if (IsKeeperStyle(player.Style)) ++c.keepers;
    // The match is exact, case included; any other text adds to no role. A slot blanked by
    // BlankPlayerFields has the role "Opener" and so counts as one.
    const std::string_view role = player.BattingRole.View();
    if (role == "Opener") ++c.openers;
    if (role == "Top") ++c.top;
    if (role == "Mid") ++c.middle;
    if (role == "Tail") ++c.tail;
  }
  return c;
}

}  // namespace

std::vector<BrokenRule> BrokenSquadRules(const SquadArray& squad) {
  using Ending = BrokenRule::Ending;
  const Counts c = CountSquad(squad);
  const std::pair<bool, BrokenRule> rules[] = {
      {c.openers < 2,
       {"Errors in Team : Less than 2 Opening Batsman",
        {"You have an inadequate number of opening batsman in your team",
         "Please update, and make sure you have at least two players in", "the Opener Position"},
        Ending::kSilentWait}},
      {c.top < 2,
       {"Errors in Team : Less than 2 Top Order Batsman",
        {"You have an inadequate number of top order batsman in your team",
         "Please update, and make sure you have at least two players in", "the Top Position"},
        Ending::kSilentWait}},
      {c.middle < 4,
       {"Errors in Team : Less than 4 Mid Order Batsman",
        {"You have an inadequate number of mid order batsman in your team",
         "Please update, and make sure you have at least four players in", "the Mid Position"},
        Ending::kSilentWait}},
      {c.tail < 3,
       {"Errors in Team : Less than 3 Tail End Batsman",
        {"You have an inadequate number of tail end batsman in your team",
         "Please update, and make sure you have at least three players in", "the Tail Position"},
        Ending::kSilentWait}},
      {c.bowlers < 5,
       {"Errors in Team : Less than 5 Bowlers in Total!",
        {"You have less than 5 bowlers in your Team Squad.",
         "Please modify your team with the [U]pdate utility to include at",
         "least 5 players that can bowl."},
        Ending::kPromptThenBlank}},
      {c.keepers == 0,
       {"Errors in Team : No Wicket Keeper!",
        {"No Wicket Keeper in your Team Squad.",
         "Please modify your team with the [U]pdate utility to include at",
         "least 1 player that is a Wicket Keeper."},
        Ending::kPrompt}},
  };
  std::vector<BrokenRule> broken;
  // With one opener, no keeper and the rest in order, two entries come back, the opener's first.
  // The copies outlive the table because their views point at string literals.
  for (const auto& [isBroken, rule] : rules)
    if (isBroken) broken.push_back(rule);
  return broken;
}
