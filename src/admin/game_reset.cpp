/*
 * Runs the complete reset from the question to the reloaded team. After a Y it builds a plan of
 * the whole directory and checks it, and only a plan without causes is carried out. The same plan
 * then supplies the names for the completion screen, and a team is chosen and loaded. Either
 * refusal before the first change ends at the "Nothing was reset" screen.
 */
#include "admin/game_reset.h"

#include "admin/reset_plan.h"
#include "console/console.h"
#include "console/input.h"
#include "core/team/config.h"
#include "core/team/team_file.h"
#include "screens/screen_parts.h"
#include "screens/team_choice.h"

namespace {

constexpr std::size_t kLineWidth = 79;

int AskConfirmation() {
  GotoXY(1, 12);
  TextColor(kWhite);
  WriteLn("A complete reset will - Remove all managers from teams");
  WriteLn("                      - Delete all teams set not set to NEVERDELETE");
  WriteLn("                      - Reset all the stats in NEVERDELETE teams to 0");
  WriteLn("                      - Reset all records");
  WriteLn();
  TextColor(kLightRed);
  Write("Are you sure you want to do this ");
  TextColor(kWhite);
  WriteLn("Y/N");
  return ReadMenuKey();
}

// Serves both refusals: the causes found by the check, and the single line of a reset that could
// not begin.
void ShowNothingReset(const std::vector<std::string>& causes) {
  ClrScr();
  TextColor(kWhite);
  WriteLn("Nothing was reset:");
  WriteLn();
  for (const std::string& cause : causes) WriteLn(cause);
  WriteLn();
  PressAnyKey();
}

void ShowCompletion(const std::vector<std::string>& leftAlone) {
  ClrScr();
  WriteTitle("Reset is Complete!");
  WriteLn();
  WriteLn("Game has been reset.  The only teams left are the teams set to never");
  WriteLn("delete, and all these teams are now vacant in respects to managers (BBS");
  WriteLn("players), as well as having all statistics reset to 0");
  WriteLn();
  WriteLn("You will now be prompted to load in a new team to work upon");
  if (!leftAlone.empty()) WriteLn(LeftAloneLine(leftAlone));
  WaitAnyKey();
}

}  // namespace

std::string LeftAloneLine(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  constexpr std::string_view kLead = "Left alone (not team files): ";
  // The lead takes 29 columns, which leaves 50 of the 79 for the names.
  return std::string(kLead) + ListToFit(names, kLineWidth - kLead.size());
}

int ResetWholeGame(ScreenState& state) {
  const int answer = AskConfirmation();
  // Any key but Y goes back unchanged with no file touched.
  if (answer != 'Y') return answer;

  const ResetPlan plan = PlanReset();
  if (const std::vector<std::string> causes = CheckResetPlan(plan); !causes.empty()) {
    ShowNothingReset(causes);
    return answer;
  }
  // Day 0 is written with the rest, not at the quit: a run that ends
  // before it must not leave the reset teams with the old day.
  try {
    CarryOutReset(plan, state.BbsConfig, state.files);
  } catch (const ResetNotBegun& notBegun) {
    ShowNothingReset({notBegun.line});
    return answer;
  }

  ShowCompletion(LeftAlone(plan));
  // The loaded team may have been deleted, so the sysop must name one again.
  SelectTeamAfterReset(state.team);
  LoadTeam(state.team, state.files);
  return answer;
}
