/*
 * Shows the team's history figures in two columns and replaces them one key at a time. Each entry
 * of the TeamStatistics table ties a key to a label, a prompt and a pointer to a TeamRecord
 * member; one visitor reads through that pointer to draw, another writes through it to store.
 * Changes stay in record 1 in memory until Q saves them.
 */
#include "records/freshen_statistics.h"

#include <string>
#include <span>
#include <variant>

#include "console/console.h"
#include "console/input.h"
#include "core/text/number_format.h"
#include "core/team/team_file.h"
#include "records/team_edits.h"
#include "screens/screen_parts.h"

namespace {

constexpr std::size_t kLeftColumn = 16;  // A to P; 1 to 4 go on the right
constexpr int kEditRow = 24;

// Shown and Entered need an overload for every member type the table's variant can hold, otherwise
// std::visit does not compile.
struct Shown {
  const TeamRecord& team;
  std::string operator()(Real6 TeamRecord::*f) const { return FormatReal(team.*f); }
  std::string operator()(Integer TeamRecord::*f) const { return FormatInt(team.*f); }
  template <std::size_t N>
  std::string operator()(Str<N> TeamRecord::*f) const {
    return (team.*f).String();
  }
};

struct Entered {
  TeamRecord& team;
  std::string_view prompt;
  void operator()(Real6 TeamRecord::*f) const { team.*f = AskRealAt(kEditRow, prompt); }
  void operator()(Integer TeamRecord::*f) const { team.*f = AskIntegerAt(kEditRow, prompt); }
  template <std::size_t N>
  void operator()(Str<N> TeamRecord::*f) const {
    // N is the field's own capacity, so a Str<30> field is asked for with a limit of 30.
    team.*f = AskTextAt(kEditRow, prompt, N);
  }
};

void WriteStatistic(const TeamRecord& team, const TeamStatistic& s) {
  WriteLn(std::string(s.label) + std::visit(Shown{team}, s.field));
}

void DrawStatistics(const TeamRecord& team) {
  ClrScr();
  WriteTitle("Freshen Team Statistics");
  WriteLn();
  const std::span<const TeamStatistic> statistics = TeamStatistics();
  // The split goes by position, not by key: entries 0 to 15 go left and the rest right, so the
  // table's order matters.
  for (std::size_t i = 0; i < kLeftColumn; ++i) {
    WriteStatistic(team, statistics[i]);
    const char key = statistics[i].key;
    if (key == 'D' || key == 'J' || key == 'P') WriteLn();  // ends of the three groups
  }
  // No line end: two long locations push this to the last row, and ending
  // it there would scroll the whole screen away from the right column.
  Write("[Q] Quit");
  Window(35, 4, 80, 8);
  for (std::size_t i = kLeftColumn; i < statistics.size(); ++i)
    WriteStatistic(team, statistics[i]);
  // The edit prompt on row 24 lies outside the small window, so the full screen must be restored
  // first.
  Window(1, 1, kScreenWidth, kScreenHeight);
}

}  // namespace

void FreshenTeamStatistics(ScreenState& state) {
  if (!RequireTeamLoaded(state.team)) return;
  TeamRecord& team = state.team.Squad[1];
  for (;;) {
    DrawStatistics(team);
    const int key = ReadMenuKey();
    if (key == 'Q') {
      ShowMergeReport(SaveLoadedTeam(state.team, state.files));
      return;
    }
    if (const TeamStatistic* s = FindTeamStatistic(key))
      std::visit(Entered{team, s->prompt}, s->field);
  }
}
