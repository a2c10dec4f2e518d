// list, show and check: they read through any pending journal and write
// nothing, so they are safe beside a running game or another stumpmaint.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/team_json.h"
#include "core/record/record_fields.h"
#include "core/text/cp437.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/team/squad_rules.h"
#include "core/team/team_file.h"
#include "view/team_tables.h"

namespace {

struct LoadedTeam {
  SquadArray squad{};  // as the menu's load leaves Squad
  int count = 0;
  std::size_t wholeRecords = 0;
};

// The menu's load, into a squad of the command's own; false for no team.
bool LoadTeamFrom(const std::vector<std::uint8_t>& bytes, LoadedTeam& team) {
  team.count = LoadTeamInto(team.squad, bytes);
  team.wholeRecords = bytes.size() / kTeamRecordSize;
  return team.count >= 0;
}

std::optional<LoadedTeam> LoadTeamFrom(const std::vector<std::uint8_t>& bytes) {
  LoadedTeam team;
  if (!LoadTeamFrom(bytes, team)) return std::nullopt;
  return team;
}

void PrintCp437Line(std::string_view cp437) { PrintLine(Cp437ToUtf8(cp437)); }

// Counts the bytes that do not continue a UTF-8 character, those not of the form 10xxxxxx. "é" is
// C3 A9: C3 counts and A9 does not, which makes one column where size() would give two.
std::size_t Columns(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The file's bytes, or nothing when it went between the listing and the
// open (the game or another stumpmaint deleted it): a reader goes on.
std::optional<std::vector<std::uint8_t>> ReadUnlessGone(std::string_view realName,
                                                        std::size_t maxBytes = kMostTeamBytes,
                                                        bool withoutJournal = false) {
  try {
    const std::string name(realName);
    return withoutJournal ? ReadWithoutJournal(name, maxBytes)
                          : ReadThroughJournal(name, nullptr, maxBytes);
  } catch (const RuntimeError& error) {
    if (error.code != kErrorFileNotFound) throw;
    return std::nullopt;
  }
}

using TeamBytes = std::optional<std::vector<std::uint8_t>>;

// Reads every listed team file (at most maxBytes of each) and hands what
// make makes of it (by its place in files) to emit, in order. A file whose
// journal the listing did not show is read without a look for one: the
// kernel's watch, taken
// before the listing and read after every few files, tells of any journal
// made since, and those files are read again through it before their
// results go out. Without a watch, every file is read through its journal.
template <typename Make, typename Emit>
void ReadListedTeams(const Descriptor& watch, const ListedFiles& files, std::size_t maxBytes,
                     Make make, Emit emit) {
  constexpr std::size_t kBatch = 64;
  bool trusted = static_cast<bool>(watch);
  std::vector<std::string> lateJournals;
  using Result = decltype(make(std::size_t{0}, TeamBytes()));
  struct Read {
    std::size_t index;
    Result result;
    bool withoutJournal;
  };
  std::vector<Read> batch;
  if (files.empty()) StopWatching(watch);
  const auto hasLateJournal = [&lateJournals](std::string_view realName) {
    return !lateJournals.empty() &&
           std::find(lateJournals.begin(), lateJournals.end(), JournalName(realName)) !=
               lateJournals.end();
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ListedFiles::File file = files[i];
    const bool withoutJournal = trusted && !file.journalListed && !hasLateJournal(file.realName);
    batch.push_back({i, make(i, ReadUnlessGone(file.realName, maxBytes, withoutJournal)),
                     withoutJournal});
    if (batch.size() < kBatch && i + 1 < files.size()) continue;
    if (trusted) {
      const std::optional<std::vector<std::string>> made = CreatedSince(watch);
      trusted = made.has_value();
      if (made)
        for (const std::string& name : *made)
          if (name.ends_with(".journal")) lateJournals.push_back(name);
    }
    if (i + 1 == files.size()) StopWatching(watch);  // the last look: see StopWatching
    for (Read& read : batch) {
      const std::string_view realName = files[read.index].realName;
      if (read.withoutJournal && (!trusted || hasLateJournal(realName)))
        read.result = make(read.index, ReadUnlessGone(realName, maxBytes));
      emit(std::move(read.result));
    }
    batch.clear();
  }
}

// What list shows of a team file: record 1 is all it reads, kept as read
// until it goes out (a move, where a record would be copied at each step).
struct ListedTeam {
  std::size_t index = 0;  // in the listed files
  TeamBytes bytes;        // empty: gone
};

// list's rows, kept until the widest of each column is known: a row holds
// the file's place in the listing and the record's numbers, and the rows'
// texts stand one after another in one text, as the record has them (one
// byte a character, as they are shown), so that ten thousand teams cost
// little more than their clubs' and managers' names.
class ListRows {
 public:
  static constexpr std::size_t kColumns = 7;

  // Room for the longest texts, of which only what is used is ever touched.
  explicit ListRows(std::size_t files) {
    for (std::size_t i = 0; i < kColumns; ++i) widths_[i] = Columns(kHeader[i]);
    rows_.reserve(files);
    texts_.reserve(files * kMostTextBytes);
  }
  void AddNotATeam(std::size_t file, const ListedFiles& files) {
    rows_.push_back({static_cast<std::uint32_t>(file)});
    Widen(0, files[file].realName.size());
    Widen(1, kNotATeam.size());
  }
  void AddTeam(std::size_t file, const ListedFiles& files, const TeamRecord& r) {
    Row row{static_cast<std::uint32_t>(file)};
    const std::string_view texts[] = {r.ClubName.View(), r.Season.View(), r.Manager.View()};
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string_view text = texts[i].substr(0, 255);
      row.sizes[i] = static_cast<std::uint8_t>(text.size());
      texts_.append(text);
      Widen(2 + i, text.size());
    }
    row.squad = r.SquadSize;
    row.games = r.GamesLeftToday;
    row.mark = static_cast<char>(r.NeverDelete);
    row.team = true;
    rows_.push_back(row);
    Widen(0, files[file].realName.size());
    Widen(1, Digits(r.SquadSize));
    Widen(5, 1);
    Widen(6, Digits(r.GamesLeftToday));
  }

  void Print(const ListedFiles& files) const {
    // One line reused for every row: its cells are put straight into it.
    std::string line;
    Line out(line, widths_);
    for (const char* title : kHeader) out.Cell(title);
    out.Print();
    std::size_t at = 0;  // the rows' texts follow one another
    for (const Row& row : rows_) {
      const std::string_view real = files[row.file].realName;
      out.CellWith([real](std::string& text) {
        const std::size_t start = text.size();
        text.append(real);
        for (std::size_t i = start; i < text.size(); ++i) text[i] = UpperAscii(text[i]);
      });
      if (!row.team) {
        out.Cell(kNotATeam);
        out.Print();
        continue;
      }
      out.Number(row.squad);
      for (const std::uint8_t size : row.sizes) {
        out.Cp437(std::string_view(texts_).substr(at, size));
        at += size;
      }
      out.Cp437(std::string_view(&row.mark, 1));
      out.Number(row.games);
      out.Print();
    }
  }

 private:
  static constexpr std::size_t kMostTextBytes = 3 * 255;
  static constexpr const char* kHeader[kColumns] = {
      "File", "SquadSize", "ClubName", "Season", "Manager", "NeverDelete", "GamesLeftToday"};

  struct Row {
    std::uint32_t file = 0;       // its place in the listed files
    std::uint8_t sizes[3] = {};  // of the club, season and manager in the texts
    char mark = 0;  // NeverDelete
    std::int16_t squad = 0;
    std::int16_t games = 0;
    bool team = false;
  };

  void Widen(std::size_t column, std::size_t width) {
    widths_[column] = std::max(widths_[column], width);
  }
  static std::size_t Digits(int value) {
    char digits[12];
    return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  }
  // A line being made: each column as wide as its widest cell, two spaces
  // between, none after the last.
  class Line {
   public:
    Line(std::string& line, const std::size_t (&widths)[kColumns]) : line_(line), widths_(widths) {}
    template <typename Put>
    void CellWith(Put put) {
      Pad();
      const std::size_t start = line_.size();
      put(line_);
      width_ = Columns(std::string_view(line_).substr(start));
    }
    void Cell(std::string_view text) {
      CellWith([text](std::string& out) { out.append(text); });
    }
    void Cp437(std::string_view bytes) {
      CellWith([bytes](std::string& out) { AppendCp437AsUtf8(out, bytes); });
    }
    void Number(int value) {
      CellWith([value](std::string& out) {
        char digits[12];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
      });
    }
    void Print() {
      line_.push_back('\n');
      ::Print(line_);
      line_.clear();
      column_ = 0;
    }

   private:
    void Pad() {
      if (column_ > 0) line_.append(widths_[column_ - 1] - width_ + 2, ' ');
      ++column_;
    }
    std::string& line_;
    const std::size_t (&widths_)[kColumns];
    std::size_t column_ = 0;
    std::size_t width_ = 0;  // of the last cell
  };

  std::vector<Row> rows_;
  std::string texts_;
  std::size_t widths_[kColumns] = {};
};

int RunList(const CommandContext& context) {
  const Descriptor watch = WatchCreations();  // before the listing: see ReadListedTeams
  const ListedFiles files = FindListedFiles("DAT");
  std::optional<JsonArrayPrinter> json;
  if (context.json) json.emplace(JsonDocument("list"), "files");
  ListRows rows(context.json ? 0 : files.size());
  const std::vector<const RecordField*> fields = NamedRecordFields(
      {"SquadSize", "ClubName", "Season", "Manager", "NeverDelete", "GamesLeftToday", "LastPlayed"});
  const auto make = [](std::size_t index, TeamBytes bytes) { return ListedTeam{index, std::move(bytes)}; };
  const auto emit = [&](const ListedTeam& team) {
    if (!team.bytes) return;
    // The load's record 1, which is all a team of these bytes shows here.
    const bool isTeam = HoldsTeam(*team.bytes);
    if (json) {
      JsonObjectText entry;
      entry.String("file", files[team.index].realName);
      entry.Bool("team", isTeam);
      if (isTeam) PutRecordFields(entry, RecordAt(*team.bytes, 0), fields);
      json->Add(entry);
    } else if (isTeam) {
      rows.AddTeam(team.index, files, RecordAt(*team.bytes, 0));
    } else {
      rows.AddNotATeam(team.index, files);
    }
  };
  try {
    ReadListedTeams(watch, files, kTeamRecordSize, make, emit);
  } catch (...) {
    if (json) json->Close();
    throw;
  }
  if (json)
    json->Close();
  else
    rows.Print(files);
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
  const std::optional<LoadedTeam> team = LoadTeamFrom(ReadThroughJournal(real));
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
  for (const std::string& line : BattingTableLines(header, team->squad, team->count))
    PrintCp437Line(line);
  PrintLine("");
  for (const std::string& line : BowlingTableLines(header, team->squad, team->count))
    PrintCp437Line(line);
  return kExitOk;
}

// The lines that follow "NAME:" for the team's problems; none when it has none.
std::vector<std::string> TeamProblems(const LoadedTeam& team) {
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

// One team's verdict.
enum class CheckState { Ok, Problems, NotATeam, Gone };

// As the JSON and the text say it.
std::string_view StateName(CheckState state) {
  switch (state) {
    case CheckState::Ok: return "ok";
    case CheckState::Problems: return "problems";
    case CheckState::NotATeam: return "not_a_team";
    case CheckState::Gone: return "gone";
  }
  return "";
}

struct CheckedTeam {
  std::string shown;
  CheckState state;
  std::vector<std::string> problems;  // UTF-8
};

// scratch: the squad each team is loaded into, one for a whole walk.
CheckedTeam CheckTeam(const std::string& shown, const TeamBytes& bytes, LoadedTeam& scratch) {
  if (!bytes) return {shown, CheckState::Gone, {}};
  if (!LoadTeamFrom(*bytes, scratch)) return {shown, CheckState::NotATeam, {}};
  std::vector<std::string> problems;
  for (const std::string& line : TeamProblems(scratch)) problems.push_back(Cp437ToUtf8(line));
  return {shown, problems.empty() ? CheckState::Ok : CheckState::Problems, std::move(problems)};
}

void PrintChecked(const CheckedTeam& team) {
  if (team.state == CheckState::Problems) {
    PrintLine(team.shown + ":");
    for (const std::string& line : team.problems) PrintLine(line);
    PrintLine("");
  } else {
    PrintLine(team.shown + ": " +
              (team.state == CheckState::NotATeam ? std::string(kNotATeam) : std::string(StateName(team.state))));
  }
}

int RunCheck(const std::vector<std::string>& names, const CommandContext& context) {
  for (const std::string& name : names) RequireDosName(name);
  const Descriptor watch = names.empty() ? WatchCreations() : Descriptor();  // before the listing
  const ListedFiles listed = names.empty() ? FindListedFiles("DAT") : ListedFiles();
  std::vector<std::pair<std::string, std::optional<std::string>>> named;  // shown, real
  for (const std::string& name : names) {
    const std::optional<std::string> real = FindDosFile(name);
    named.emplace_back(UpperAscii(real.value_or(name)), real);  // as the listing shows it
  }
  std::sort(named.begin(), named.end());
  bool anyProblem = false;
  bool anyMissing = false;
  std::optional<JsonArrayPrinter> json;
  if (context.json) json.emplace(JsonDocument("check"), "teams");
  const auto emit = [&](const CheckedTeam& team) {
    anyProblem = anyProblem || team.state == CheckState::Problems || team.state == CheckState::NotATeam;
    if (json) {
      JsonObjectText entry;
      entry.String("file", team.shown);
      entry.String("state", StateName(team.state));
      entry.Strings("problems", team.problems);
      json->Add(entry);
    } else {
      PrintChecked(team);
    }
  };
  const auto scratch = std::make_unique<LoadedTeam>();
  try {
    ReadListedTeams(
        watch, listed, kMostTeamBytes,
        [&listed, &scratch](std::size_t index, TeamBytes bytes) {
          return CheckTeam(listed[index].DisplayName(), bytes, *scratch);
        },
        emit);
    for (const auto& [shown, real] : named) {
      if (!real) {
        FlushOutput();  // in order with what was said of the teams before it
        Complain(NoSuchTeamFile(shown).what());
        anyMissing = true;
        continue;
      }
      emit(CheckTeam(shown, ReadUnlessGone(*real), *scratch));
    }
  } catch (...) {
    if (json) json->Close();
    throw;
  }
  if (json)
    json->Close();
  else if (listed.empty() && named.empty())
    PrintLine("no team files here");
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
