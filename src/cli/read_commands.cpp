// list, show and check: they read through any pending journal and write
// nothing, so they are safe beside a running game or another stumpmaint.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/team_json.h"
#include "core/cp437.h"
#include "core/dos_files.h"
#include "core/dos_text.h"
#include "core/journal.h"
#include "core/runtime_error.h"
#include "core/squad_rules.h"
#include "core/team_file.h"
#include "view/team_tables.h"

namespace {

// Slots are numbered from 1, and slot 1 also supplies the team's own fields, such as ClubName and
// Season. count is what the load returned, while wholeRecords comes from the file's length, so the
// two can disagree; TeamProblems compares them.
struct TeamOnDisk {
  SquadArray squad{};  // as the menu's load leaves Squad
  int count = 0;
  std::size_t wholeRecords = 0;
};

// The menu's load, into a squad of the command's own.
std::optional<TeamOnDisk> LoadTeamFrom(const std::vector<std::uint8_t>& bytes) {
  TeamOnDisk team;
  team.count = LoadTeamInto(team.squad, bytes);
  // A negative count is the load's sign that the bytes are no team, so later code can take count
  // as zero or more.
  if (team.count < 0) return std::nullopt;
  // The division drops a partial record at the end: a file of two and a half records counts as 2.
  team.wholeRecords = bytes.size() / kTeamRecordSize;
  return team;
}

void PrintCp437Line(std::string_view cp437) { PrintLine(Cp437ToUtf8(cp437)); }

// Counts the bytes that do not continue a UTF-8 character, those not of the form 10xxxxxx. "é" is
// C3 A9: C3 counts and A9 does not, which makes one column where size() would give two.
std::size_t Columns(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Each column as wide as its widest cell, two spaces between.
void PrintAligned(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Rows may differ in length, so the widths grow to the longest row seen so far and never
      // shrink. The short row of a file that is no team still takes part: its 15-character verdict
      // widens the SquadSize column from 9 to 15.
      widths.resize(std::max(widths.size(), row.size()));
      widths[i] = std::max(widths[i], Columns(row[i]));
    }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += "  ";
      line += row[i];
      // The last cell gets no padding, so lines do not end in blanks.
      if (i + 1 < row.size()) line.append(widths[i] - Columns(row[i]), ' ');
    }
    PrintLine(line);
  }
}

std::string Text(std::string_view cp437) { return Cp437ToUtf8(cp437); }

// The file's bytes, or nothing when it went between the listing and the
// open (the game or another stumpmaint deleted it): a reader goes on.
std::optional<std::vector<std::uint8_t>> ReadUnlessGone(const std::string& realName) {
  try {
    return ReadThroughJournal(realName);
  } catch (const RuntimeError& error) {
    // Only a missing file is forgiven; any other run-time error still ends the command.
    if (error.code != kErrorFileNotFound) throw;
    return std::nullopt;
  }
}

// Builds the JSON entries and the text rows side by side and prints one of them at the end. A file
// that is no team is listed as such and does not change the exit status.
int RunList(const CommandContext& context) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  std::vector<std::vector<std::string>> rows = {
      {"File", "SquadSize", "ClubName", "Season", "Manager", "NeverDelete", "GamesLeftToday"}};
  for (const ListedFile& file : FindTeamFiles()) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadUnlessGone(file.realName);
    if (!bytes) continue;
    const std::optional<TeamOnDisk> team = LoadTeamFrom(*bytes);
    // These two keys are present in every entry, so a reader can test "team" before looking for
    // the record's fields.
    nlohmann::ordered_json entry = {{"file", file.realName}, {"team", team.has_value()}};
    if (!team) {
      files.push_back(std::move(entry));
      rows.push_back({file.displayName, std::string(kNotATeam)});
      continue;
    }
    const TeamRecord& r = team->squad[1];
    entry.update(RecordFieldsJson(r, {"SquadSize", "ClubName", "Season", "Manager", "NeverDelete",
                                      "GamesLeftToday", "LastPlayed"}));
    files.push_back(std::move(entry));
    // NeverDelete is a single character, made into a string of one so that it can be converted
    // like the other texts.
    const std::string mark(1, r.NeverDelete);
    rows.push_back({file.displayName, std::to_string(r.SquadSize), Text(r.ClubName), Text(r.Season),
                    Text(r.Manager), Text(mark), std::to_string(r.GamesLeftToday)});
  }
  if (context.json) {
    nlohmann::ordered_json document = JsonDocument("list");
    document["files"] = std::move(files);
    PrintJson(document);
  } else {
    PrintAligned(rows);
  }
  return kExitOk;
}

nlohmann::ordered_json PlayersJson(const std::vector<const TeamRecord*>& players,
                                   std::initializer_list<std::string_view> fields) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const TeamRecord* player : players) rows.push_back(RecordFieldsJson(*player, fields));
  return rows;
}

int RunShow(const std::string& name, const CommandContext& context) {
  const std::string real = RealFileName(name);
  // Not read through ReadUnlessGone: the user named this one file, so its vanishing after the name
  // was looked up is an error and not something to pass over.
  const std::optional<TeamOnDisk> team = LoadTeamFrom(ReadThroughJournal(real));
  if (!team) throw NotATeamFile(name);
  const TeamRecord header = team->squad[1];
  if (context.json) {
    nlohmann::ordered_json document = JsonDocument("show");
    document["file"] = real;
    document.update(RecordFieldsJson(header, {"Season", "ClubName"}));
    // Each table sorts a copy of its own, as the display's reload gives it.
    SquadArray batting = team->squad, bowling = team->squad;
    document["batting"] =
        PlayersJson(BattingTablePlayers(batting, team->count),
                    {"PlayerName", "Style", "GamesPlayed", "HighScore", "HighScoreNotOut", "AtBats",
                     "NotOuts", "StrikeRate", "TotalRuns", "BattingAverage"});
    document["bowling"] =
        PlayersJson(BowlingTablePlayers(bowling, team->count),
                    {"PlayerName", "BowlingType", "BestBowlWickets", "BestBowlRuns", "OversBowled",
                     "WicketsTaken", "RunsConceded", "EconomyRate", "BowlingAverage"});
    PrintJson(document);
    return kExitOk;
  }
  // The squad is const here, so printing the batting table cannot reorder what the bowling table
  // then reads.
  for (const std::string& line : BattingTableLines(header, team->squad, team->count))
    PrintCp437Line(line);
  PrintLine("");
  for (const std::string& line : BowlingTableLines(header, team->squad, team->count))
    PrintCp437Line(line);
  return kExitOk;
}

// The lines that follow "NAME:" for the team's problems; none when it has none.
std::vector<std::string> TeamProblems(const TeamOnDisk& team) {
  std::vector<std::string> lines;
  for (const BrokenRule& rule : BrokenSquadRules(team.squad)) {
    lines.emplace_back(rule.title);
    for (std::string_view line : rule.message) lines.emplace_back(line);
  }
  if (team.wholeRecords < static_cast<std::size_t>(team.count))
    lines.emplace_back("fewer records on disk than SquadSize");
  // Only slots that the file really filled are tested for Style. With a count of 15 and 12 whole
  // records, the team gets the line about missing records and slots 1 to 12 are tested, so the
  // absent three are not reported a second time.
  const int supplied = static_cast<int>(std::min<std::size_t>(team.wholeRecords, team.count));
  for (int i = 1; i <= supplied; ++i)
    if (team.squad[i].Style < 1 || team.squad[i].Style > 4)
      lines.push_back("slot " + std::to_string(i) + " has a Style outside 1..4");
  return lines;
}

// One team's verdict: "ok", "problems", "not_a_team" or "gone".
struct CheckedTeam {
  std::string shown;
  std::string state;
  std::vector<std::string> problems;  // UTF-8
};

CheckedTeam CheckTeam(const std::string& shown, const std::string& real) {
  const std::optional<std::vector<std::uint8_t>> bytes = ReadUnlessGone(real);
  if (!bytes) return {shown, "gone", {}};
  const std::optional<TeamOnDisk> team = LoadTeamFrom(*bytes);
  if (!team) return {shown, "not_a_team", {}};
  std::vector<std::string> problems;
  for (const std::string& line : TeamProblems(*team)) problems.push_back(Cp437ToUtf8(line));
  // Braced values are evaluated from left to right, so problems is tested for emptiness before it
  // is moved from.
  return {shown, problems.empty() ? "ok" : "problems", std::move(problems)};
}

void PrintChecked(const CheckedTeam& team) {
  if (team.state == "problems") {
    PrintLine(team.shown + ":");
    for (const std::string& line : team.problems) PrintLine(line);
    PrintLine("");
  } else {
    PrintLine(team.shown + ": " + (team.state == "not_a_team" ? std::string(kNotATeam) : team.state));
  }
}

int RunCheck(const std::vector<std::string>& names, const CommandContext& context) {
  // All names are tested before any file is looked at, so a bad one ends the command before part
  // of a report is out.
  for (const std::string& name : names) RequireDosName(name);
  std::vector<std::pair<std::string, std::optional<std::string>>> files;  // shown, real
  if (names.empty()) {
    for (const ListedFile& file : FindTeamFiles())
      files.emplace_back(file.displayName, file.realName);
  } else {
    for (const std::string& name : names) {
      const std::optional<std::string> real = FindDosFile(name);
      // A name with no file keeps an empty second half and is reported in the loop below, so the
      // other teams are still checked.
      files.emplace_back(UpperAscii(real.value_or(name)), real);  // as the listing shows it
    }
    // Sorted by the name shown, not in the order typed; a name given twice is checked twice.
    std::sort(files.begin(), files.end());
  }
  bool anyProblem = false;
  bool anyMissing = false;
  nlohmann::ordered_json teams = nlohmann::ordered_json::array();
  for (const auto& [shown, real] : files) {
    if (!real) {
      // Standard output may be buffered, so without the flush the complaint could appear ahead of
      // teams already reported.
      FlushOutput();  // in order with what was said of the teams before it
      // The failure is built for its message only and not thrown, so the loop goes on. In JSON the
      // missing file has no entry in "teams"; standard error and the exit status tell of it.
      Complain(NoSuchTeamFile(shown).what());
      anyMissing = true;
      continue;
    }
    const CheckedTeam team = CheckTeam(shown, *real);
    // "gone" counts as neither a problem nor a missing file, so a team deleted during the check
    // leaves the status as it was.
    anyProblem = anyProblem || team.state == "problems" || team.state == "not_a_team";
    if (context.json)
      teams.push_back({{"file", team.shown}, {"state", team.state}, {"problems", team.problems}});
    else
      PrintChecked(team);
  }
  if (context.json) {
    nlohmann::ordered_json document = JsonDocument("check");
    document["teams"] = std::move(teams);
    PrintJson(document);
  } else if (files.empty()) {
    // Reached only when no names were given, since each name adds an entry even if its file is
    // missing.
    PrintLine("no team files here");
  }
  // A missing file outranks a problem: one absent team and one broken team end with 66, not 1.
  return anyMissing ? kExitNoInput : anyProblem ? kExitProblem : kExitOk;
}

}  // namespace

void AddListCommand(CLI::App&, CommandRun& run) {
  run.body = [](const CommandContext& context) { return RunList(context); };
}

void AddShowCommand(CLI::App& command, CommandRun& run) {
  // The parser fills this string after the function has returned. The option holds only a
  // reference, so the copy of the pointer in run.body keeps the string alive, and run.body must
  // not be dropped before the parse.
  auto name = std::make_shared<std::string>();
  command.add_option("NAME", *name, "The team file, e.g. LIONS.DAT")->type_name("")->required();
  run.body = [name](const CommandContext& context) { return RunShow(*name, context); };
}

void AddCheckCommand(CLI::App& command, CommandRun& run) {
  auto names = std::make_shared<std::vector<std::string>>();
  // Not required: an empty list makes RunCheck take every team file in the directory.
  command.add_option("NAME", *names, "Team files to check")->type_name("");
  run.body = [names](const CommandContext& context) { return RunCheck(*names, context); };
}
