/*
 * Draws one error screen and adds a block for each rule that BrokenSquadRules returns. The screen
 * is cleared once, so the blocks follow one another down it, with a key wait after each.
 */
#include "view/squad_check.h"

#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "core/team/squad_rules.h"
#include "core/team/team_file.h"
#include "screens/screen_parts.h"

namespace {

// Every ending waits for a key; they differ in whether the prompt is shown and whether an empty
// line follows it.
void ShowBlock(const BrokenRule& rule) {
  TextColor(kRed + kBlink);
  WriteLn(rule.title);
  TextColor(kWhite);
  WriteLn();
  for (std::string_view line : rule.message) WriteLn(line);
  WriteLn();
  if (rule.ending != BrokenRule::Ending::kSilentWait) {
    WriteKeyPrompt("Press ANY key to continue");
    if (rule.ending == BrokenRule::Ending::kPromptThenBlank) WriteLn();
  }
  WaitAnyKey();
}

}  // namespace

void CheckSquadComposition(const SquadArray& Squad) {
  ClrScr();
  WriteLn();
  WriteTitle("Team DATA File Has Errors!");
  WriteLn();
  for (const BrokenRule& rule : BrokenSquadRules(Squad)) ShowBlock(rule);
}
