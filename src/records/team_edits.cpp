/*
 * Changes team records in memory and leaves prompting and saving to the callers. The history
 * figures run off one table that ties a key to its texts and a member pointer: SetTeamStatistic
 * finds the row, then visits the pointer with Typed, whose overloads choose the parser by the
 * field's type. A new figure needs only a row here, while a new field type also needs a variant
 * alternative and, unless it is a Str, a Typed overload.
 */
#include "records/team_edits.h"

#include <array>
#include <optional>
#include <string>

#include "core/text/dos_text.h"

namespace {

constexpr int kPartnershipSlots = 10;

// Keys must stay unique, because the lookup stops at the first match. The array size has to equal
// the number of rows: a larger one would add entries with key 0 and a null field pointer.
constexpr std::array<TeamStatistic, 20> kStatistics{{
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

struct Typed {
  TeamRecord& team;
  std::string_view entry;
  bool operator()(Real6 TeamRecord::*f) const {
    const std::optional<double> value = ParseRealNumber(FirstWord(entry));
    if (value) team.*f = *value;
    return value.has_value();
  }
  // The entry is parsed at 32 bits and then cut, so 65537 is stored as 1 and still counts as
  // accepted.
  bool operator()(Integer TeamRecord::*f) const {
    const std::optional<std::int32_t> value = ParseWholeNumber(FirstWord(entry));
    if (value) team.*f = LowWord(*value);
    return value.has_value();
  }
  // A text has no invalid form, so this reports success even for an empty entry, which replaces
  // the old text.
  template <std::size_t N>
  bool operator()(Str<N> TeamRecord::*f) const {
    team.*f = entry;
    return true;
  }
};

}  // namespace

void SetManager(TeamRecord& team, std::string_view name) {
  const std::string manager = UpperAscii(name.substr(0, decltype(team.Manager)::kCapacity));
  // Both arms are made views so that the conditional has one type; the local string lives until
  // the assignment is done.
  team.Manager = manager.empty() ? std::string_view("[Vacant]") : std::string_view(manager);
}

void SetNeverDelete(TeamRecord& team, bool never) { team.NeverDelete = never ? 'Y' : 'N'; }

// Squad records count from 1, so element 0 is left alone.
void ResetPartnerships(SquadArray& squad) {
  for (int i = 1; i <= kPartnershipSlots; ++i) ClearPartnership(squad[i]);
}

std::span<const TeamStatistic> TeamStatistics() { return kStatistics; }

const TeamStatistic* FindTeamStatistic(int key) {
  for (const TeamStatistic& s : kStatistics)
    if (s.key == key) return &s;
  return nullptr;
}

bool SetTeamStatistic(TeamRecord& team, int key, std::string_view entry) {
  const TeamStatistic* s = FindTeamStatistic(key);
  // The null test must come first: an unknown key has no field to visit.
  return s && std::visit(Typed{team, entry}, s->field);
}
