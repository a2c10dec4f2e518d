/*
 * Creates a team of blank player slots after asking for just a file name and a slot count. The
 * file is begun first, so an unusable name is dealt with before the count is asked; WriteQuickTeam
 * then fills Squad, writes the slots and finishes the file.
 */
#include "create/quick_create.h"

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/input.h"
#include "create/new_team.h"
#include "screens/screen_parts.h"

namespace {

void DrawQuickCreateScreen() {
  ClrScr();
  WriteTitle("Quick Create");
  WriteLn();
  WriteLn("This utility will create a new team with fresh statistics");
  WriteLn();
  WriteLn("Each player record will be empty, waiting for you to input the");
  WriteLn("required data you desire");
  WriteLn();
  WriteLn("Enter Filename Under Which New Team Will Be Saved");
}

// The prompt is written once; a refused entry is simply typed again on the
// next line.
int ReadSlotCount() {
  WriteLn();
  Write("How many player slots to create? [Minimum 12, Maximum 16]: ");
  return InputIntegerUntil([](std::int16_t n) { return n >= 12 && n <= 16; });
}

}  // namespace

void QuickCreateTeam() {
  {
    NewTeamWriter writer = AskNewTeamFile(&DrawQuickCreateScreen, NewFileWrite::Whole);
    // No separate Finish is needed here, because WriteQuickTeam calls it after the last record.
    WriteQuickTeam(writer, ReadSlotCount());
  }
  WriteLn();
  WriteLn("Team Creation Complete");
  WriteLn();
  WriteLn("Now you must load your team to enable correct work upon it");
  WaitAnyKey();
}
