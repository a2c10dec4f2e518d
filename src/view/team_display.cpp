#include "view/team_display.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "core/team/team_file.h"
#include "screens/screen_parts.h"
#include "view/team_tables.h"

namespace {

void ShowTable(const std::vector<std::string>& lines, std::string_view prompt) {
  ClrScr();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == kTableHeadingLine) {
      WriteTitle(lines[i], 0, lines[i + 1].size());
      ++i;  // the hyphens came with it
    } else {
      TextColor(kWhite);
      WriteLn(lines[i]);
    }
  }
  WriteLn();
  WriteKeyPrompt(prompt);
  WaitEnter();
}

}  // namespace

void DisplayTeam(ScreenState& state) {
  // Each table reads the file afresh, as the menu's load does, and leaves
  // Squad in its order, as the display always has: the menu's reload
  // afterwards puts it back.
  TeamInMemory& team = state.team;
  SquadArray& Squad = team.Squad;
  const int& SquadCount = team.SquadCount;
  LoadTeam(team, state.files);
  const TeamRecord header = Squad[1];
  const std::vector<std::string> batting = BattingTableLines(header, Squad, SquadCount);
  if (SquadCount >= 1) SortSquad(Squad, 1, SquadCount, BattingBefore);
  ShowTable(batting, "Press ENTER For Bowlers");
  LoadTeam(team, state.files);
  const std::vector<std::string> bowling = BowlingTableLines(header, Squad, SquadCount);
  if (SquadCount >= 1) SortSquad(Squad, 1, SquadCount, BowlingBefore);
  ShowTable(bowling, "Press ENTER To Continue");
}
