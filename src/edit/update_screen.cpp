/*
 * Lets the user change the club name, the season or one player, saving after each choice.
 * UpdateTeamScreen first reloads the team from disk; each pass then draws the list, reads up to
 * two characters, changes the squad in memory and saves it. Q goes through the same save and then
 * has the squad's composition checked before leaving.
 */
#include "edit/update_screen.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "core/text/number_format.h"
#include "core/record/player_style.h"
#include "core/team/team_file.h"
#include "edit/player_editor.h"
#include "screens/screen_parts.h"
#include "view/squad_check.h"

namespace {

constexpr int kPromptRow = 24;

void DrawSquadList(const SquadArray& Squad, int SquadCount) {
  const TeamRecord& team = Squad[1];
  TextColor(kWhite);
  ClrScr();
  WriteLn();
  WriteTitle("Statistics");
  WriteLn();
  WriteLn("[A] Name of Club: " + team.ClubName.String());
  WriteLn("[B] Year/Season : " + team.Season.String());
  for (int slot = 1; slot <= SquadCount; ++slot) {
    const TeamRecord& p = Squad[slot];
    const std::string_view label = StyleLabel(p.Style);
    WriteLn(FormatInt(slot, 2) + "   " + p.PlayerName.String() + NamePad(p.PlayerName) +
            std::string(label) + TypePad(label));
  }
  WriteLn();
}

// Only the exact texts "1" to "16" name a slot: not "01", not " 1".
std::optional<int> ChosenSlot(std::string_view choice) {
  for (int slot = 1; slot <= kMaxSquad; ++slot)
    if (choice == std::to_string(slot)) return slot;
  return std::nullopt;
}


}  // namespace

void UpdateTeamScreen(ScreenState& state) {
  TeamInMemory& team = state.team;
  SquadArray& Squad = team.Squad;
  LoadTeam(team, state.files);
  // A file that is not a team has no slots to list, and must not be
  // overwritten by the save of the first pass.
  if (!RequireTeamLoaded(team)) return;
  for (;;) {
    DrawSquadList(Squad, team.SquadCount);
    Write("Enter Player Number/Record To Change, or press Q to quit  ");
    const std::string typed = InputText(2);
    const std::string choice = UpperAscii(typed);
    if (const auto slot = ChosenSlot(typed)) {
      EditPlayer(Squad[*slot], *slot);
    } else if (choice == "A") {
      // Club name and season belong to the whole team but live in record 1, beside the first
      // player's own figures.
      Squad[1].ClubName = AskTextAt(kPromptRow, "New Club name: ", 30);
    } else if (choice == "B") {
      Squad[1].Season = AskTextAt(kPromptRow, "New Year/Season is: ", 30);
    }
    // Runs on every pass, even when the entry matched nothing. It passes kMaxSquad rather than
    // SquadCount, in step with ChosenSlot, which accepts 16 even in a squad of 12.
    ShowMergeReport(SaveTeam(team, state.files, kMaxSquad));
    if (choice == "Q") {
      CheckSquadComposition(Squad);
      return;
    }
  }
}
