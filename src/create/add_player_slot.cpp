#include "create/add_player_slot.h"

#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "core/dos_files.h"
#include "core/team_file.h"
#include "create/new_team.h"
#include "screens/screen_parts.h"

namespace {

// Records 1 to count from memory; whatever the file held past them stays.
void WriteSlotsKeepingTail(int count) {
  const std::size_t head = static_cast<std::size_t>(count) * kTeamRecordSize;
  std::vector<std::uint8_t> bytes = ReadFileForUpdate(TeamFileName);
  if (bytes.size() < head) bytes.resize(head);
  for (int i = 1; i <= count; ++i)
    std::memcpy(bytes.data() + static_cast<std::size_t>(i - 1) * kTeamRecordSize,
                RecordBytes(Squad[i]), kTeamRecordSize);
  ReplaceFile(TeamFileName, bytes);
}

}  // namespace

void AddPlayerSlot() {
  if (!RequireTeamLoaded()) return;
  const int n = Squad[1].SquadSize + 1;
  ClrScr();
  WriteLn();
  WriteTitle("Adding New Player Slot");
  WriteLn();
  if (n <= kMaxSquad) {
    WriteLn("New Player Slot added");
    WriteLn();
    WriteLn("Now use the Update utility to personalise the new player");
    WriteLn();
    WaitAnyKey();
    // A fresh slot, not the figures of whichever player of another team was
    // last in this position in memory. Slot 1 also holds the team itself,
    // which a header-only team keeps.
    if (n == 1)
      BlankPlayerFields(Squad[1]);
    else
      ClearSlotForNewTeam(n);  // named "[Empty Slot]" by the blank record
    Squad[1].SquadSize = static_cast<std::int16_t>(n);
    SquadCount = n;
    WriteSlotsKeepingTail(n);
  } else {
    WriteLn("Can't add any more players");
    WriteLn();
    WriteLn("The squad already has the maximum of 16 players active within it");
    WriteLn("If you wish to add another player you will have to write over one");
    WriteLn("of the existing players");
    WaitAnyKey();
  }
}
