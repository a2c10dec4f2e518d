// list, show and check: they read through any pending journal and write
// nothing, so they are safe beside a running game or another stumpmaint.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "console/cp437.h"
#include "core/dos_files.h"
#include "core/dos_text.h"
#include "core/journal.h"
#include "core/team_file.h"
#include "view/squad_check.h"
#include "view/team_tables.h"

namespace {

struct TeamOnDisk {
  SquadArray squad{};  // as the menu's load leaves Squad
  int count = 0;
  std::size_t wholeRecords = 0;
};

// The menu's load, into a squad of the command's own.
std::optional<TeamOnDisk> LoadTeamFrom(const std::vector<std::uint8_t>& bytes) {
  TeamOnDisk team;
  team.count = LoadTeamInto(team.squad, bytes);
  if (team.count < 0) return std::nullopt;
  team.wholeRecords = bytes.size() / kTeamRecordSize;
  return team;
}

void PrintLine(std::string_view cp437) { std::printf("%s\n", Cp437ToUtf8(cp437).c_str()); }

std::size_t Columns(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Each column as wide as its widest cell, two spaces between.
void PrintAligned(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths.resize(std::max(widths.size(), row.size()));
      widths[i] = std::max(widths[i], Columns(row[i]));
    }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += "  ";
      line += row[i];
      if (i + 1 < row.size()) line.append(widths[i] - Columns(row[i]), ' ');
    }
    std::printf("%s\n", line.c_str());
  }
}

std::string Text(std::string_view cp437) { return Cp437ToUtf8(cp437); }

int RunList(bool asJson) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  std::vector<std::vector<std::string>> rows = {
      {"File", "SquadSize", "ClubName", "Season", "Manager", "NeverDelete", "GamesLeftToday"}};
  for (const ListedFile& file : FindTeamFiles()) {
    const std::optional<TeamOnDisk> team = LoadTeamFrom(ReadThroughJournal(file.realName));
    nlohmann::ordered_json entry = {{"file", file.realName}, {"team", team.has_value()}};
    if (!team) {
      files.push_back(std::move(entry));
      rows.push_back({file.displayName, "not a team file"});
      continue;
    }
    const TeamRecord& r = team->squad[1];
    const std::string mark(1, r.NeverDelete);
    entry["SquadSize"] = static_cast<int>(r.SquadSize);
    entry["ClubName"] = Text(r.ClubName);
    entry["Season"] = Text(r.Season);
    entry["Manager"] = Text(r.Manager);
    entry["NeverDelete"] = Text(mark);
    entry["GamesLeftToday"] = static_cast<int>(r.GamesLeftToday);
    entry["LastPlayed"] = static_cast<int>(r.LastPlayed);
    files.push_back(std::move(entry));
    rows.push_back({file.displayName, std::to_string(r.SquadSize), Text(r.ClubName), Text(r.Season),
                    Text(r.Manager), Text(mark), std::to_string(r.GamesLeftToday)});
  }
  if (asJson)
    std::printf("%s\n", files.dump(2).c_str());
  else
    PrintAligned(rows);
  return 0;
}

int RunShow(const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadThroughJournal(RealFileName(name));
  const std::optional<TeamOnDisk> team = LoadTeamFrom(bytes);
  if (!team) {
    std::fprintf(stderr, "stumpmaint: %s: not a team file\n", name.c_str());
    return 1;
  }
  const TeamRecord header = team->squad[1];
  for (const std::string& line : BattingTableLines(header, team->squad, team->count))
    PrintLine(line);
  std::printf("\n");
  for (const std::string& line : BowlingTableLines(header, team->squad, team->count))
    PrintLine(line);
  return 0;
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
  const int supplied = static_cast<int>(std::min<std::size_t>(team.wholeRecords, team.count));
  for (int i = 1; i <= supplied; ++i)
    if (team.squad[i].Style < 1 || team.squad[i].Style > 4)
      lines.push_back("slot " + std::to_string(i) + " has a Style outside 1..4");
  return lines;
}

int RunCheck(std::vector<std::string> names) {
  std::vector<std::pair<std::string, std::string>> files;  // shown, real
  if (names.empty()) {
    for (const ListedFile& file : FindTeamFiles())
      files.emplace_back(file.displayName, file.realName);
  } else {
    for (const std::string& name : names) {
      const std::string real = RealFileName(name);
      files.emplace_back(UpperAscii(real), real);  // as the listing shows it
    }
    std::sort(files.begin(), files.end());
  }
  bool anyProblem = false;
  for (const auto& [shown, real] : files) {
    const std::optional<TeamOnDisk> team = LoadTeamFrom(ReadThroughJournal(real));
    if (!team) {
      std::printf("%s: not a team file\n", shown.c_str());
      anyProblem = true;
      continue;
    }
    const std::vector<std::string> problems = TeamProblems(*team);
    if (problems.empty()) {
      std::printf("%s: ok\n", shown.c_str());
      continue;
    }
    anyProblem = true;
    std::printf("%s:\n", shown.c_str());
    for (const std::string& line : problems) PrintLine(line);
    std::printf("\n");
  }
  return anyProblem ? 1 : 0;
}

}  // namespace

void AddListCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command = app.add_subcommand("list", "List the team files with their teams");
  auto asJson = std::make_shared<bool>(false);
  command->add_flag("--json", *asJson, "Print a JSON array instead of aligned text");
  command->callback([&chosen, asJson] { chosen = [asJson] { return RunList(*asJson); }; });
}

void AddShowCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command = app.add_subcommand("show", "Print a team's batting and bowling tables");
  auto name = std::make_shared<std::string>();
  command->add_option("NAME", *name, "The team file, e.g. LIONS.DAT")->type_name("")->required();
  command->callback([&chosen, name] { chosen = [name] { return RunShow(*name); }; });
}

void AddCheckCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command = app.add_subcommand(
      "check", "Check the squad and the file of each team (every team by default)");
  auto names = std::make_shared<std::vector<std::string>>();
  command->add_option("NAME", *names, "Team files to check")->type_name("");
  command->callback([&chosen, names] { chosen = [names] { return RunCheck(*names); }; });
}
