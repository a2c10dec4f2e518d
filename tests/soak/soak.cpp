// The soak: game nodes as separate processes write the team files and
// CONFIG.PVL as the game does, with no lock, while the utility saves
// through its commands, some of them killed at a counted call of the
// system-call seam and recovered by the next run. Each node owns what it
// writes and keeps an exact tally, so every write the utility lost shows.
//
//   stump_soak [--seconds S] [--saves N] [--kills N] [--kill-one-in N] [--seed N]
//              [--dir DIR]
//
// It runs until S seconds have passed (when given) or until N saves and N
// kills are done, then prints its figures; status 1 when a check failed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "console/scripted_console.h"
#include "core/game_directory.h"
#include "shell/main_menu.h"
#include "core/files/fault_points.h"
#include "core/journal/journal.h"
#include "core/record/record_fields.h"
#include "core/files/system_calls.h"
#include "core/team/team_file.h"
#include "core/record/team_record.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSlots = 12;
constexpr const char* kConfigStart = "Soak BBS\r\n3\r\n14\r\n100\r\n 0.0000000000E+00\r\n";

std::vector<std::string> failures;
void Fail(const std::string& line) {
  if (failures.size() < 50) std::cerr << "soak: " << line << "\n";
  failures.push_back(line);
}

// --- the files, read and written past the seam, as the game does ---

std::vector<std::uint8_t> ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t Offset(int record, const char* field) {
  return static_cast<std::size_t>(record - 1) * kTeamRecordSize + FindRecordField(field)->offset;
}

std::int16_t IntegerAt(const std::vector<std::uint8_t>& file, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8)));
}

void MakeTeam(const std::string& name, const std::string& club) {
  std::vector<std::uint8_t> bytes;
  for (int i = 1; i <= kSlots; ++i) {
    TeamRecord r = BlankRecord();
    r.PlayerName = club + " " + std::to_string(i);
    if (i == 1) {
      r.SquadSize = kSlots;
      r.ClubName = club;
      r.Manager = "NOBODY";
    }
    AppendRecord(bytes, r);
  }
  WriteAll(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The five values of CONFIG.PVL's lines; empty where it has fewer.
std::vector<std::string> ConfigLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (lines.size() < 5) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return {};
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> ConfigText() {
  const std::vector<std::uint8_t> bytes = ReadAll("CONFIG.PVL");
  return ConfigLines(std::string(bytes.begin(), bytes.end()));
}

// --- game nodes ---

volatile sig_atomic_t stopping = 0;
void OnTerm(int) { stopping = 1; }

struct NodeResult {
  std::uint64_t writes = 0;
  std::array<std::uint64_t, 16> byField{};  // field and record nodes: bumps of each field
  std::uint64_t dayStepsSeenLost = 0;  // day node: steps a save put back
  std::uint64_t dayWentBackFar = 0;    // day node: back by more than one step
  std::uint64_t defaultsSeen = 0;      // day node: a text not the board's
  // day node: rewrites whose cut stood longer than a settings save waits
  // for a whole text; a save may then take the empty file as zeros.
  std::uint64_t longGaps = 0;
};

void Pace(int micros) { ::usleep(static_cast<useconds_t>(micros)); }

// Adds 1 to one 16-bit field in place, as a node recording a match does.
bool BumpField(int fd, std::size_t at) {
  std::uint8_t b[2];
  if (::pread(fd, b, 2, static_cast<off_t>(at)) != 2) return false;
  const auto v = static_cast<std::uint16_t>((b[0] | (b[1] << 8)) + 1);
  b[0] = static_cast<std::uint8_t>(v & 0xFF);
  b[1] = static_cast<std::uint8_t>(v >> 8);
  return ::pwrite(fd, b, 2, static_cast<off_t>(at)) == 2;
}

// Field writer: each of its fields in turn.
NodeResult FieldNode(const std::string& file, const std::vector<std::size_t>& fields) {
  NodeResult result;
  const int fd = ::open(file.c_str(), O_RDWR);
  for (std::size_t i = 0; fd >= 0 && !stopping; ++i) {
    if (BumpField(fd, fields[i % fields.size()])) ++result.writes, ++result.byField[i % fields.size()];
    Pace(150);
  }
  return result;
}

// Whole-record writer: reads the record, adds 1 to its counters, works a
// while, writes the whole record back.
NodeResult RecordNode(const std::string& file, int record, const std::vector<std::size_t>& counters) {
  NodeResult result;
  const int fd = ::open(file.c_str(), O_RDWR);
  const auto at = static_cast<off_t>(static_cast<std::size_t>(record - 1) * kTeamRecordSize);
  std::vector<std::uint8_t> r(kTeamRecordSize);
  while (fd >= 0 && !stopping) {
    if (::pread(fd, r.data(), r.size(), at) != static_cast<ssize_t>(r.size())) continue;
    for (const std::size_t c : counters) {
      const std::size_t in = c - static_cast<std::size_t>(at);
      const auto v = static_cast<std::uint16_t>((r[in] | (r[in + 1] << 8)) + 1);
      r[in] = static_cast<std::uint8_t>(v & 0xFF);
      r[in + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    Pace(100);
    if (::pwrite(fd, r.data(), r.size(), at) == static_cast<ssize_t>(r.size())) {
      ++result.writes;
      for (std::size_t i = 0; i < counters.size(); ++i) ++result.byField[i];
    }
    Pace(300);
  }
  return result;
}

long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Steps CONFIG.PVL's day as the game does: reads the text, cuts the file
// to nothing, writes the whole text with the day one on. Each write and
// each day seen put back far goes into the day log, for the check that
// a save wrote back only a day it could have read.
NodeResult DayNode() {
  NodeResult result;
  long lastWritten = -1;
  std::FILE* log = std::fopen("../day.log", "w");
  while (!stopping) {
    const int fd = ::open("CONFIG.PVL", O_RDWR);
    if (fd < 0) continue;
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    const std::vector<std::string> lines =
        ConfigLines(n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string());
    if (lines.empty()) {  // nobody but this node cuts it: never so
      ++result.defaultsSeen;
      ::close(fd);
      Pace(1000);
      continue;
    }
    if (lines[0] != "Soak BBS") ++result.defaultsSeen;
    const long day = std::strtol(lines[3].c_str(), nullptr, 10);
    if (lastWritten >= 0 && day < lastWritten) {
      result.dayStepsSeenLost += static_cast<std::uint64_t>(lastWritten - day);
      if (day < lastWritten - 1) {
        ++result.dayWentBackFar;
        if (log) std::fprintf(log, "seen %lld %ld\n", Now(), day);
      }
    }
    const std::string text = lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" +
                             std::to_string(day + 1) + "\r\n" + lines[4] + "\r\n";
    const auto cut = Clock::now();
    if (::ftruncate(fd, 0) == 0) {
      Pace(20);  // the game's gap between its cut and its write
      if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
        ++result.writes;
        lastWritten = day + 1;
        if (log) std::fprintf(log, "wrote %lld %ld\n", Now(), lastWritten);
      }
      if (Clock::now() - cut >= std::chrono::milliseconds(150)) ++result.longGaps;
    }
    ::close(fd);
    Pace(10000);  // a hundred days a second: several steps in every settings save
  }
  if (log) std::fclose(log);
  return result;
}

// Whether every day the node saw put back far is one some run of the
// utility could have read: one the file held at some time while that run
// ran, and before the node saw it. How far back that is depends on how
// long the machine left a run between its last look and its write; that a
// save writes back only what it read does not.
std::uint64_t DaysNoRunCouldHaveRead(const std::vector<std::pair<long long, long long>>& runs,
                                     long startDay) {
  std::ifstream log("../day.log");
  std::vector<std::pair<long long, long>> writes;  // time, day
  std::vector<std::pair<long long, long>> seen;
  std::string what;
  long long at = 0;
  long day = 0;
  while (log >> what >> at >> day) (what == "wrote" ? writes : seen).emplace_back(at, day);
  std::uint64_t unexplained = 0;
  for (const auto& [seenAt, back] : seen) {
    // When the file last took that day from the node, and when it next changed.
    long long from = back == startDay ? LLONG_MIN : LLONG_MAX;
    long long until = back == startDay && !writes.empty() ? writes.front().first : LLONG_MAX;
    for (std::size_t i = 0; i < writes.size() && writes[i].first <= seenAt; ++i)
      if (writes[i].second == back) {
        from = writes[i].first;
        until = i + 1 < writes.size() ? writes[i + 1].first : LLONG_MAX;
      }
    const bool explained = std::any_of(runs.begin(), runs.end(), [&](const auto& run) {
      return run.first <= until && run.second >= from && run.first <= seenAt;
    });
    if (!explained) ++unexplained;
  }
  return unexplained;
}

struct Node {
  std::string kind;  // "field", "record", "day"
  pid_t pid = -1;
  int pipe = -1;
  NodeResult result;
};

template <typename F>
Node StartNode(const std::string& kind, F body) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGTERM, OnTerm);
    const NodeResult result = body();
    if (::write(fds[1], &result, sizeof result) != sizeof result) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  return {kind, pid, fds[0], {}};
}

void StopNode(Node& node) {
  ::kill(node.pid, SIGTERM);
  if (::read(node.pipe, &node.result, sizeof node.result) != sizeof node.result)
    Fail(node.kind + " node gave no tally");
  ::close(node.pipe);
  ::waitpid(node.pid, nullptr, 0);
}

// --- the utility ---

struct Run {
  int status = -1;
  bool killed = false;
  double millis = 0;
  std::uint64_t flushes = 0, bytesWritten = 0;
  int calls = 0;  // the seam's calls of the whole run
};

std::uint64_t WrittenBytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// The body in a child of its own, killed at the seam's call killAt (0:
// never); its status and figures come back through a pipe.
Run RunChild(const std::function<int()>& body, int killAt) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    const int log = ::open("../commands.log", O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(log, 2);
    int calls = 0;
    SetFaultHook([&calls, killAt](SystemCall, std::string_view) {
      if (++calls == killAt) ::raise(SIGKILL);
      return false;
    });
    ResetCallCounts();
    const std::uint64_t before = WrittenBytes();
    const auto start = Clock::now();
    Run run;
    run.status = body();
    run.millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.flushes = CallCounts().flushes;
    run.bytesWritten = WrittenBytes() - before;
    run.calls = calls;
    if (::write(fds[1], &run, sizeof run) != sizeof run) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  Run run;
  const bool told = ::read(fds[0], &run, sizeof run) == sizeof run;
  ::close(fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL) run.killed = true;
  else if (!told) Fail("a command's child ended without its figures");
  return run;
}

Run RunCommand(std::vector<std::string> args, int killAt) {
  return RunChild(
      [&args] {
        args.insert(args.begin(), "stumpmaint");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        const Invocation invocation =
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "soak");
        return invocation.command ? invocation.command() : invocation.exitStatus.value_or(-1);
      },
      killAt);
}

// A sysop at the screens: the team's BBS information, games left today
// set, back out (the team saved, merged with the game's writes), quit
// (CONFIG.PVL saved).
Run RunScreens(const std::string& team, int gamesLeft, int killAt) {
  return RunChild(
      [&] {
        ScriptedConsole script;
        FilesMemory files;
        const GameDirectory directory = OpenGameDirectory(files);
        if (directory.status == GameDirectoryStatus::Busy) return 75;
        ScreenState state{files, directory.config, {}};
        state.team.TeamFileName = team;
        // The blank: past the merge's notice, or nothing at the menu.
        script.Key('B').Key('2').Line(std::to_string(gamesLeft)).Key('Q').Key(' ').Key('Q');
        try {
          MainMenuLoop(state);
        } catch (const ScriptExhausted&) {
          std::cerr << "the screens asked for more:\n" << ScreenDump(CurrentScreen()) << "\n";
          return 3;
        }
        return script.Finished() ? 0 : 4;
      },
      killAt);
}

// A journal of one of these files (of any, for none given): a run recovers
// the journals of the files it works on, the screens every one.
bool JournalLeft(const std::vector<std::string>& files = {}) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".journal")) continue;
    if (files.empty()) return true;
    for (const std::string& file : files)
      if (name == "." + file + ".journal") return true;
  }
  return false;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

struct Options {
  double seconds = 0;
  std::uint64_t saves = 0, kills = 0;
  unsigned seed = 1;
  unsigned killOneIn = 5;  // 0: no kills
  std::string dir;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--seconds") o.seconds = std::stod(value);
    else if (key == "--saves") o.saves = std::stoull(value);
    else if (key == "--kills") o.kills = std::stoull(value);
    else if (key == "--seed") o.seed = static_cast<unsigned>(std::stoul(value));
    else if (key == "--dir") o.dir = value;
    else if (key == "--kill-one-in") o.killOneIn = static_cast<unsigned>(std::stoul(value));
    else {
      std::cerr << "stump_soak: unknown option " << key << "\n";
      std::exit(2);
    }
  }
  if (o.seconds <= 0 && o.saves == 0) o.seconds = 20;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::string dir = options.dir;
  if (dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "stump-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    dir = pattern;
  }
  // The game directory beside the commands' log.
  std::filesystem::remove_all(std::filesystem::path(dir) / "game");
  std::filesystem::remove(std::filesystem::path(dir) / "commands.log");
  std::filesystem::create_directories(std::filesystem::path(dir) / "game");
  std::filesystem::current_path(std::filesystem::path(dir) / "game");

  MakeTeam("LIONS.DAT", "Lions");    // record 1: field writers beside the utility
  MakeTeam("TIGERS.DAT", "Tigers");  // record 1: a whole-record writer beside it
  WriteAll("CONFIG.PVL", kConfigStart);

  // What the nodes own: fields the utility never edits.
  const char* lionFields[] = {"Catches", "Stumpings", "GamesWon", "GamesLost", "TeamTally"};
  std::vector<std::size_t> lionsOne, players, tigerCounters;
  for (const char* f : lionFields) lionsOne.push_back(Offset(1, f));
  for (int r = 2; r <= kSlots; ++r) players.push_back(Offset(r, "Catches"));
  std::vector<std::size_t> tigerPlayers;
  for (int r = 2; r <= kSlots; ++r) tigerPlayers.push_back(Offset(r, "Fifties"));
  tigerCounters = {Offset(1, "GamesWon"), Offset(1, "GamesTied")};

  struct Owned {
    std::string file;
    std::vector<std::size_t> fields;
    std::size_t node;  // index into nodes
  };
  std::vector<Node> nodes;
  std::vector<Owned> owned;
  const auto own = [&](const std::string& file, std::vector<std::size_t> fields, Node node) {
    owned.push_back({file, std::move(fields), nodes.size()});
    nodes.push_back(std::move(node));
  };
  const auto startValues = [](const std::string& file, const std::vector<std::size_t>& fields) {
    const std::vector<std::uint8_t> bytes = ReadAll(file);
    std::vector<std::int16_t> values;
    for (const std::size_t at : fields) values.push_back(IntegerAt(bytes, at));
    return values;
  };
  // Read before any node runs.
  std::map<std::size_t, std::vector<std::int16_t>> starts;
  for (const auto& [file, fields] :
       {std::pair{"LIONS.DAT", lionsOne}, std::pair{"LIONS.DAT", players},
        std::pair{"TIGERS.DAT", tigerPlayers}, std::pair{"TIGERS.DAT", tigerCounters}})
    starts[starts.size()] = startValues(file, fields);
  own("LIONS.DAT", lionsOne, StartNode("field", [&] { return FieldNode("LIONS.DAT", lionsOne); }));
  own("LIONS.DAT", players, StartNode("field", [&] { return FieldNode("LIONS.DAT", players); }));
  own("TIGERS.DAT", tigerPlayers,
      StartNode("field", [&] { return FieldNode("TIGERS.DAT", tigerPlayers); }));
  own("TIGERS.DAT", tigerCounters,
      StartNode("record", [&] { return RecordNode("TIGERS.DAT", 1, tigerCounters); }));
  nodes.push_back(StartNode("day", [] { return DayNode(); }));

  std::mt19937 random(options.seed);
  std::map<std::string, int> mostCalls;  // per command kind, from runs not killed
  std::vector<double> saveMillis;
  std::uint64_t notTheBoards = 0;  // CONFIG.PVL after a config save
  std::uint64_t sessions = 0, saves = 0, kills = 0, flushes = 0, bytesWritten = 0, takenBack = 0, unjudged = 0;
  std::map<std::string, std::uint64_t> takenBackOf;
  std::vector<std::pair<long long, long long>> runs;  // each run's start and end
  const auto began = Clock::now();
  const auto done = [&] {
    if (options.seconds > 0)
      return std::chrono::duration<double>(Clock::now() - began).count() >= options.seconds;
    return saves >= options.saves && kills >= options.kills;
  };
  for (std::uint64_t n = 1; !done(); ++n) {
    const int which = static_cast<int>(random() % 50);
    std::vector<std::string> args;
    std::string kind;
    bool screens = false;
    const std::string manager = "MGR " + std::to_string(n);
    const int number = static_cast<int>(n % 30) + 1;
    if (which >= 48) {
      kind = which == 48 ? "LIONS.DAT" : "TIGERS.DAT";
      screens = true;
    } else if (which < 20) {
      kind = which < 10 ? "LIONS.DAT" : "TIGERS.DAT";
      args = {"team", kind, "--manager", manager, "--games-left", std::to_string(number)};
    } else if (which < 40) {
      kind = "config";
      args = {"config", "--max-games", std::to_string(number), "--grace-days",
              std::to_string(number + 1)};
    } else {
      kind = "length";
      args = {"length", "--championship", std::to_string(number)};
    }
    const std::string calledAs = (screens ? "screens " : "") + kind;
    const bool kill =
        options.killOneIn && mostCalls.count(calledAs) && random() % options.killOneIn == 0;
    const int killAt =
        kill ? static_cast<int>(random() % static_cast<unsigned>(mostCalls[calledAs])) + 1 : 0;
    const long long runStart = Now();
    const Run run = screens ? RunScreens(kind, number, killAt) : RunCommand(args, killAt);
    runs.emplace_back(runStart, Now());
    if (screens) ++sessions;
    if (run.killed) {
      ++kills;
      continue;
    }
    if (run.status != 0) {
      Fail("status " + std::to_string(run.status) + " from " + calledAs);
      continue;
    }
    ++saves;
    saveMillis.push_back(run.millis);
    flushes += run.flushes;
    bytesWritten += run.bytesWritten;
    mostCalls[calledAs] = std::max(mostCalls[calledAs], run.calls);
    std::vector<std::string> worked = {"CONFIG.PVL"};
    if (kind == "LIONS.DAT" || kind == "TIGERS.DAT") worked.push_back(kind);
    if (kind == "length") worked.push_back("SYSTEM.PVL");
    if (JournalLeft(screens ? std::vector<std::string>() : worked))
      Fail("a journal left after " + calledAs);
    // Each change holds, unless a node that writes the whole record or text
    // took it back.
    if (kind == "LIONS.DAT" || kind == "TIGERS.DAT") {
      const std::vector<std::uint8_t> file = ReadAll(kind);
      if (file.size() != kSlots * kTeamRecordSize || !HoldsTeam(file)) {
        Fail(kind + " no longer decodes");
        continue;
      }
      const TeamRecord one = RecordAt(file, 0);
      const bool holds =
          (screens || one.Manager.View() == manager) && one.GamesLeftToday == number;
      if (!holds && kind == "LIONS.DAT") Fail("LIONS.DAT lost the utility's change " + manager);
      if (!holds && kind == "TIGERS.DAT") ++takenBack, ++takenBackOf[kind];
    } else if (kind == "config") {
      // Empty only while the day node is between its cut and its write:
      // looked at again, and left unjudged should it stay so.
      std::vector<std::string> lines;
      for (int look = 0; look < 100 && lines.empty(); ++look) {
        if (look) Pace(1000);
        lines = ConfigText();
      }
      if (lines.empty()) ++unjudged;
      else if (lines[0] != "Soak BBS") ++notTheBoards;
      else if (lines[1] != std::to_string(number) || lines[2] != std::to_string(number + 1))
        ++takenBack, ++takenBackOf[kind];
    } else {
      const std::vector<std::uint8_t> b = ReadAll("SYSTEM.PVL");
      const std::string text(b.begin(), b.end());
      if (text.rfind(std::to_string(number) + "\r\n", 0) != 0) Fail("SYSTEM.PVL lost " + text);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();

  for (Node& node : nodes) StopNode(node);

  // Every counter is its start plus its node's tally.
  std::map<std::string, std::uint64_t> writesOf, lostOf;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    const Node& node = nodes[owned[i].node];
    const std::vector<std::int16_t> now = startValues(owned[i].file, owned[i].fields);
    writesOf[node.kind] += node.result.writes;
    for (std::size_t f = 0; f < now.size(); ++f) {
      // 16-bit counters: the difference modulo 65536.
      const auto lost = static_cast<std::uint16_t>(
          static_cast<std::uint16_t>(starts[i][f]) + node.result.byField[f] -
          static_cast<std::uint16_t>(now[f]));
      lostOf[node.kind] += lost;
      if (lost != 0)
        Fail(owned[i].file + ": " + std::to_string(lost) + " " + node.kind + " writes lost");
    }
  }
  const NodeResult& day = nodes.back().result;
  writesOf["day"] = day.writes;
  const std::vector<std::string> config = ConfigText();
  const long finalDay = config.empty() ? -1 : std::strtol(config[3].c_str(), nullptr, 10);
  const long dayLost = 100 + static_cast<long>(day.writes) - finalDay;
  // Only a cut that stood for all of a save's wait excuses these.
  if (const std::uint64_t unexplained = DaysNoRunCouldHaveRead(runs, 100))
    Fail("the day went back " + std::to_string(unexplained) +
         " times to a day no run could have read");
  if (notTheBoards && !day.longGaps)
    Fail("CONFIG.PVL held another board's text after " + std::to_string(notTheBoards) +
         " config saves");
  if (day.defaultsSeen && !day.longGaps)
    Fail("CONFIG.PVL held another board's text " + std::to_string(day.defaultsSeen) + " times");
  for (const char* team : {"LIONS.DAT", "TIGERS.DAT"})
    if (!HoldsTeam(ReadAll(team))) Fail(std::string(team) + " no longer decodes");
  // The next run of the whole directory takes whatever a kill left.
  const RecoveryReport recovered = RecoverJournals();
  if (!recovered.leftAlone.empty()) Fail("a journal left alone at the end");
  if (JournalLeft()) Fail("a journal left at the end");

  const std::uint64_t gameWrites = writesOf["field"] + writesOf["record"] + writesOf["day"];
  std::printf("soak: %.1f s, seed %u, directory %s\n", seconds, options.seed, dir.c_str());
  std::printf("game writes: %llu (field %llu, whole record %llu, day steps %llu)\n",
              static_cast<unsigned long long>(gameWrites),
              static_cast<unsigned long long>(writesOf["field"]),
              static_cast<unsigned long long>(writesOf["record"]),
              static_cast<unsigned long long>(writesOf["day"]));
  std::printf("writes lost: field %llu, whole record %llu, day steps %ld (seen put back %llu)\n",
              static_cast<unsigned long long>(lostOf["field"]),
              static_cast<unsigned long long>(lostOf["record"]), dayLost,
              static_cast<unsigned long long>(day.dayStepsSeenLost));
  std::printf("changes taken back: %llu (TIGERS.DAT by its whole-record node %llu, CONFIG.PVL by "
              "the day node %llu)\n",
              static_cast<unsigned long long>(takenBack),
              static_cast<unsigned long long>(takenBackOf["TIGERS.DAT"]),
              static_cast<unsigned long long>(takenBackOf["config"]));
  std::printf("saves: %llu finished, %llu killed at a counted call; %.1f saves per second\n",
              static_cast<unsigned long long>(saves), static_cast<unsigned long long>(kills),
              static_cast<double>(saves) / seconds);
  std::printf("screen sessions: %llu (the team's BBS information and the quit)\n",
              static_cast<unsigned long long>(sessions));
  std::printf("save time: median %.2f ms, 95th percentile %.2f ms\n", Percentile(saveMillis, 0.5),
              Percentile(saveMillis, 0.95));
  std::printf("per save: %.2f flushes, %.0f bytes written\n",
              saves ? static_cast<double>(flushes) / static_cast<double>(saves) : 0.0,
              saves ? static_cast<double>(bytesWritten) / static_cast<double>(saves) : 0.0);
  std::printf("day: went back more than one step %llu times, another board's text seen %llu "
              "times, cuts that stood 150 ms or more %llu\n",
              static_cast<unsigned long long>(day.dayWentBackFar),
              static_cast<unsigned long long>(day.defaultsSeen),
              static_cast<unsigned long long>(day.longGaps));
  std::printf("checks: %zu failed, %llu settings saves left unjudged\n", failures.size(),
              static_cast<unsigned long long>(unjudged));
  if (options.dir.empty()) {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
  }
  return failures.empty() ? 0 : 1;
}
