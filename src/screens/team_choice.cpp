#include "screens/team_choice.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "core/journal/dos_files.h"
#include "core/team/team_file.h"
#include "screens/screen_parts.h"

void ShowTeamsOnDisk() {
  const std::vector<ListedFile> files = FindTeamFiles();
  ClrScr();
  WriteTitle("Teams On Disk");
  WriteLn();
  WriteLn("Valid DATA files avialable");
  WriteLn();
  for (const ListedFile& file : files) {
    TextColor(kLightMagenta);
    WriteLn(file.displayName);
    TextColor(kWhite);
  }
  WriteLn();
}

namespace {

constexpr std::size_t kTeamFileNameLength = 12;

enum class EmptyEntry { kAskAgain, kKeepCurrentTeam, kReadAgainBelow };

// The prompt loop of start-up and of key L. TeamFileName changes only once a
// name has been opened, so leaving with an empty entry keeps the loaded team.
void ChooseTeamFile(TeamInMemory& team, EmptyEntry onEmpty) {
  for (;;) {
    ShowTeamsOnDisk();
    Write("Name of File to Load : ");
    std::string name = InputText(kTeamFileNameLength);
    while (name.empty() && onEmpty == EmptyEntry::kReadAgainBelow)
      name = InputText(kTeamFileNameLength);
    if (name.empty()) {
      if (onEmpty == EmptyEntry::kKeepCurrentTeam) return;
      continue;
    }
    if (!CanOpenForUpdate(name)) {
      WriteLn("File DOES NOT Exist!!  Press ENTER to reselect");
      WaitEnter();
      // The sysop may have put the file in place while the message was up.
      if (!CanOpenForUpdate(name)) continue;
    }
    team.TeamFileName = name;
    return;
  }
}

}  // namespace

void SelectTeamAtStart(TeamInMemory& team) { ChooseTeamFile(team, EmptyEntry::kAskAgain); }

void LoadNewTeam(TeamInMemory& team) { ChooseTeamFile(team, EmptyEntry::kKeepCurrentTeam); }

void SelectTeamAfterReset(TeamInMemory& team) {
  ChooseTeamFile(team, EmptyEntry::kReadAgainBelow);
}
