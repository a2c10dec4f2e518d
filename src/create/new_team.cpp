#include "create/new_team.h"

#include <cstring>
#include <span>

#include "console/console.h"
#include "console/input.h"
#include "core/dos_text.h"
#include "core/team_file.h"

NewTeamFile AskNewTeamFile(void (*drawScreen)()) {
  for (;;) {
    drawScreen();
    Write("[Max 8 Characters no extension necessary] : ");
    std::string base = InputText(8);
    // A name DOS could not create (empty, a device, a path) is a file that
    // cannot be created: the screen comes back without a word.
    std::optional<DosFile> file = CreateDosFile(base + ".DAT");
    if (file) return {std::move(*file), std::move(base)};
  }
}

std::string MessageFileName(std::string_view base) {
  return UpperAscii(base) + ".MSG";
}

void ClearSlotForNewTeam(int i) {
  std::memset(RecordBytes(Squad[i]), 0, kTeamRecordSize);
  BlankPlayerRecord(i);
}

void SetNewTeamBbsValues(int slot, std::string_view base) {
  TeamRecord& team = Squad[slot];
  team.Manager = "[Vacant]";
  team.LastPlayed = 0;
  team.GamesLeftToday = 0;
  team.BbsTextA = "[Empty]";
  team.BbsTextB = "[Empty]";
  team.MessageFile = MessageFileName(base);
  team.NeverDelete = 'Y';
}

void AppendSlot(DosFile& file, int i) {
  AppendBytes(file, std::span<const std::uint8_t>(RecordBytes(Squad[i]), kTeamRecordSize));
}
