#include "records/freshen_statistics.h"

#include <array>
#include <string>
#include <variant>

#include "console/console.h"
#include "console/input.h"
#include "console/number_format.h"
#include "core/team_file.h"
#include "screens/screen_parts.h"

namespace {

using StatField = std::variant<Real6 TeamRecord::*, Integer TeamRecord::*, Str<30> TeamRecord::*,
                               Str<70> TeamRecord::*>;

struct Statistic {
  char key;
  std::string_view label;
  std::string_view prompt;
  StatField field;
};

// In screen order: A-D, E-J and K-P down the left, 1-4 on the right.
constexpr std::array<Statistic, 20> kStatistics{{
    {'A', "[A] Games Played : ", "Total Games : ", &TeamRecord::TeamGamesPlayed},
    {'B', "[B] Games Won    : ", "Total Wins : ", &TeamRecord::GamesWon},
    {'C', "[C] Games Lost   : ", "Total Loss : ", &TeamRecord::GamesLost},
    {'D', "[D] Games Tied   : ", "Total Tie : ", &TeamRecord::GamesTied},
    {'E', "[E] Lowest Team Score Against  : ", "LTS Against : ", &TeamRecord::TeamLowAgainst},
    {'F', "[F] Lowest Team Score Total    : ", "LTS Total : ", &TeamRecord::TeamLowTotal},
    {'G', "[G] Lowest Team Score Location : ", "Location of LTS : ",
     &TeamRecord::TeamLowLocation},
    {'H', "[H] Lowest Team Score Wickets  : ", "LTS Wickets : ", &TeamRecord::TeamLowWickets},
    {'I', "[I] Lowest Team Score Overs    : ", "LTS Overs : ", &TeamRecord::TeamLowOvers},
    {'J', "[J] Lowest Team Score Balls    : ", "LTS Balls : ", &TeamRecord::TeamLowBalls},
    {'K', "[K] Highest Team Score Against : ", "HTS Against : ", &TeamRecord::TeamHighAgainst},
    {'L', "[L] Highest Team Score Total   : ", "HTS Total : ", &TeamRecord::TeamHighTotal},
    {'M', "[M] Highest Team Score Location: ", "Location of HTS : ",
     &TeamRecord::TeamHighLocation},
    {'N', "[N] Highest Team Score Wickets : ", "HTS Wickets : ", &TeamRecord::TeamHighWickets},
    {'O', "[O] Highest Team Score Overs   : ", "HTS Overs : ", &TeamRecord::TeamHighOvers},
    {'P', "[P] Highest Team Score Balls   : ", "HTS Balls : ", &TeamRecord::TeamHighBalls},
    {'1', "[1] Times Batted First         : ", "Times Batted First : ",
     &TeamRecord::TimesBattedFirst},
    {'2', "[2] Times Won Batting First    : ", "Times Won Batting First : ",
     &TeamRecord::TimesWonBattingFirst},
    {'3', "[3] Times Batted Second        : ", "Times Batted Second : ",
     &TeamRecord::TimesBattedSecond},
    {'4', "[4] Times Won Batting Second   : ", "Times Won Batting Second : ",
     &TeamRecord::TimesWonBattingSecond},
}};

constexpr std::size_t kLeftColumn = 16;  // A to P; 1 to 4 go on the right
constexpr int kEditRow = 24;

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
    team.*f = AskTextAt(kEditRow, prompt, N);
  }
};

void WriteStatistic(const Statistic& s) {
  WriteLn(std::string(s.label) + std::visit(Shown{Squad[1]}, s.field));
}

void DrawStatistics() {
  ClrScr();
  WriteTitle("Freshen Team Statistics");
  WriteLn();
  for (std::size_t i = 0; i < kLeftColumn; ++i) {
    WriteStatistic(kStatistics[i]);
    const char key = kStatistics[i].key;
    if (key == 'D' || key == 'J' || key == 'P') WriteLn();  // ends of the three groups
  }
  // No line end: two long locations push this to the last row, and ending
  // it there would scroll the whole screen away from the right column.
  Write("[Q] Quit");
  Window(35, 4, 80, 8);
  for (std::size_t i = kLeftColumn; i < kStatistics.size(); ++i) WriteStatistic(kStatistics[i]);
  Window(1, 1, kScreenWidth, kScreenHeight);
}

const Statistic* FindStatistic(int key) {
  for (const Statistic& s : kStatistics)
    if (s.key == key) return &s;
  return nullptr;
}

}  // namespace

void FreshenTeamStatistics() {
  if (!RequireTeamLoaded()) return;
  for (;;) {
    DrawStatistics();
    const int key = ReadMenuKey();
    if (key == 'Q') {
      ShowMergeReport(SaveLoadedTeam());
      return;
    }
    if (const Statistic* s = FindStatistic(key)) std::visit(Entered{Squad[1], s->prompt}, s->field);
  }
}
