/*
 * Clears the screen and lists each team file that FindTeamFiles returns in light magenta, with
 * blank rows around the list.
 */
#include "shell/team_listing.h"

#include "console/console.h"
#include "console/screen_parts.h"
#include "core/dos_files.h"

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
