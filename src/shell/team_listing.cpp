#include "shell/team_listing.h"

#include "console/console.h"
#include "core/dos_files.h"

void ShowTeamsOnDisk() {
  const std::vector<ListedFile> files = FindTeamFiles();
  ClrScr();
  TextColor(kGreen);
  WriteLn("Teams On Disk");
  TextColor(kYellow);
  WriteLn("-------------");
  TextColor(kWhite);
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
