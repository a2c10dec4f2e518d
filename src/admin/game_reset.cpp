#include "admin/game_reset.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "admin/championship_file.h"
#include "console/console.h"
#include "console/input.h"
#include "console/screen_parts.h"
#include "core/config.h"
#include "core/dos_files.h"
#include "core/runtime_error.h"
#include "core/team_file.h"
#include "shell/team_selection.h"

namespace {

constexpr const char* kGameStateFiles[] = {"CHAMP.PVL", "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"};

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

// The message files present as the walk over the teams begins, by
// upper-cased name. One directory read answers every team's lookup; a lookup
// per team of a name that is absent would read the whole directory each time.
using MessageFiles = std::map<std::string, std::vector<std::string>>;

MessageFiles ListMessageFiles() {
  MessageFiles files;
  for (const ListedFile& file : FindDosFiles("MSG"))
    files[file.displayName].push_back(file.realName);
  return files;
}

void DeleteMessageFileOf(const TeamRecord& first, MessageFiles& messageFiles) {
  const std::string name = first.MessageFile.String();
  if (!IsDeletableMessageFile(name)) return;
  const auto found = messageFiles.find(UpperAscii(name));
  if (found == messageFiles.end()) return;
  // As every lookup does: the exact spelling first, else the first by name.
  std::vector<std::string>& spellings = found->second;
  auto real = std::find(spellings.begin(), spellings.end(), name);
  if (real == spellings.end()) real = spellings.begin();
  DeleteOrFail(*real);
  spellings.erase(real);
  if (spellings.empty()) messageFiles.erase(found);
}

// A kept team loses its manager and every figure; its players keep their
// names, styles, bowling types and roles.
void ClearKeptTeam() {
  Squad[1].Manager = "[Vacant]";
  Squad[1].BbsTextA = "[Empty]";
  Squad[1].BbsTextB = "[Empty]";
  Squad[1].LastPlayed = 0;
  // Element 1 even with no slots: it holds the team's own figures.
  for (int i = 1; i <= std::max(SquadCount, 1); ++i) {
    const TeamRecord before = Squad[i];
    BlankPlayerRecord(i);
    Squad[i].PlayerName = before.PlayerName;
    Squad[i].Style = before.Style;
    Squad[i].BowlingType = before.BowlingType;
    Squad[i].BattingRole = before.BattingRole;
  }
}

void ResetTeamFile(const std::string& realName, MessageFiles& messageFiles) {
  // Gone since the listing, or not one we could rewrite: leave it alone
  // rather than stop the reset half done.
  if (!CanOpenForUpdate(realName)) return;
  TeamFileName = realName;
  LoadTeam();
  if (!TeamLoaded()) return;
  if (Squad[1].NeverDelete != 'Y') {
    DeleteOrFail(realName);
    DeleteMessageFileOf(Squad[1], messageFiles);
    return;
  }
  DeleteMessageFileOf(Squad[1], messageFiles);
  ClearKeptTeam();
  SaveLoadedTeam();
}

void ShowCompletion() {
  ClrScr();
  WriteTitle("Reset is Complete!");
  WriteLn();
  WriteLn("Game has been reset.  The only teams left are the teams set to never");
  WriteLn("delete, and all these teams are now vacant in respects to managers (BBS");
  WriteLn("players), as well as having all statistics reset to 0");
  WriteLn();
  WriteLn("You will now be prompted to load in a new team to work upon");
  WaitAnyKey();
}

}  // namespace

void DeleteOrFail(std::string_view name) {
  if (!DeleteDosFile(name)) throw RuntimeError(kErrorAccessDenied, "delete " + std::string(name));
}

bool IsDeletableMessageFile(std::string_view name) {
  if (!IsValidDosName(name)) return false;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return UpperAscii(name.substr(dot + 1)) == "MSG";
}

int ResetWholeGame() {
  const int answer = AskConfirmation();
  if (answer != 'Y') return answer;

  for (const char* name : kGameStateFiles)
    if (FileExists(name)) DeleteOrFail(name);
  BbsConfig.CurrentDay = 0;
  // A running championship starts again with its full length.
  if (FileExists(kChampionshipFileName))
    WriteChampionshipFile(ReadChampionshipFile().ChampionshipLength);
  // Listed before any is changed, so a rewritten team is not met twice.
  MessageFiles messageFiles = ListMessageFiles();
  for (const ListedFile& team : FindTeamFiles()) ResetTeamFile(team.realName, messageFiles);

  ShowCompletion();
  // The loaded team may have been deleted, so the sysop must name one again.
  SelectTeamAfterReset();
  LoadTeam();
  return answer;
}
