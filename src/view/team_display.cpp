#include "view/team_display.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "core/team_file.h"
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

void DisplayTeam() {
  // Each table reads the file afresh, as the menu's load does: a short file
  // leaves the elements past its end as they were.
  LoadTeam();
  const TeamRecord header = Squad[1];
  ShowTable(BattingTableLines(header, Squad, SquadCount), "Press ENTER For Bowlers");
  LoadTeam();
  ShowTable(BowlingTableLines(header, Squad, SquadCount), "Press ENTER To Continue");
}
