#include "create/erase_team_file.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "core/dos_files.h"
#include "core/runtime_error.h"
#include "core/team_file.h"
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

void EraseTeamFile() {
  for (;;) {
    ShowTeamsOnDisk();
    Write("Name of File to Delete : ");
    const std::string name = InputText(12);
    if (name.empty()) return;
    // Only a plain name of the current directory can be reached, never a path.
    if (!IsValidDosName(name) || !CanOpenForUpdate(name)) {
      WriteLn("File DOES NOT Exist!!  Press ENTER to reselect");
      WaitEnter();
      continue;
    }
    WriteLn();
    Write("Confirm deletion");
    TextColor(kYellow);
    Write(" Y N ");
    const std::string answer = InputText(1);
    if (!IsYes(answer)) {
      ShowOutcome("File NOT deleted", "Press ANY key to continue");
    } else if (UpperAscii(name) == UpperAscii(TeamFileName)) {
      ShowOutcome("You CAN'T delete that file, you're currently working on it!",
                  "Press ANY key to continue");
    } else {
      if (!DeleteDosFile(name)) throw RuntimeError(kErrorAccessDenied, "erase " + name);
      ShowOutcome("File successfully deleted", "Press ANY Key to Continue");
    }
    return;
  }
}
