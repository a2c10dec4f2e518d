/*
 * Runs the delete dialogue: it lists the teams, reads a name, asks for a yes and reports the
 * result. The name is tested before the confirmation and again inside EraseFile, so a file that
 * disappears in between is still noticed. Only an unknown name leads back to the list; an empty
 * name, a refusal or a reported outcome leaves the screen.
 */
#include "create/erase_team_file.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "core/files/runtime_error.h"
#include "core/team/team_file.h"
#include "create/team_erasure.h"
#include "screens/screen_parts.h"
#include "screens/team_choice.h"

namespace {

void ShowOutcome(std::string_view message, std::string_view keyPrompt) {
  WriteLn();
  WriteLn(message);
  WriteLn();
  WriteKeyPrompt(keyPrompt);
  WaitAnyKey();
}

}  // namespace

void EraseTeamFile(std::string_view loadedTeam) {
  for (;;) {
    ShowTeamsOnDisk();
    Write("Name of File to Delete : ");
    const std::string name = InputText(12);
    if (name.empty()) return;
    if (!EraseCandidateExists(name)) {
      WriteLn("File DOES NOT Exist!!  Press ENTER to reselect");
      WaitEnter();
      continue;
    }
    WriteLn();
    Write("Confirm deletion");
    TextColor(kYellow);
    Write(" Y N ");
    const std::string answer = InputText(1);
    // An answer IsYes does not accept counts as a refusal, so the file stays and the user has to
    // start again from the menu.
    if (!IsYes(answer)) {
      ShowOutcome("File NOT deleted", "Press ANY key to continue");
      return;
    }
    switch (EraseFile(name, loadedTeam)) {
      case EraseOutcome::IsLoadedTeam:
        ShowOutcome("You CAN'T delete that file, you're currently working on it!",
                    "Press ANY key to continue");
        break;
      case EraseOutcome::Deleted:
        ShowOutcome("File successfully deleted", "Press ANY Key to Continue");
        break;
      // Gone or locked since it was found: not a failure E reports itself.
      case EraseOutcome::NotFound:
      case EraseOutcome::CannotDelete: throw RuntimeError(kErrorAccessDenied, "erase " + name);
    }
    return;
  }
}
