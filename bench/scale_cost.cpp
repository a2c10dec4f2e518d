#include "scale_cost.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "bench_team.h"
#include "cli/command_line.h"
#include "core/files/fault_points.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Job {
  const char* what;
  std::vector<std::string> args;  // the utility's; "%" takes the run's value
  const char* baseline;           // the baseline's job; ":N" is added where args take a value
  bool changesLeague;             // a fresh league for every run
};

const std::vector<Job>& Jobs() {
  static const std::vector<Job> jobs = {
      {"team NAME --games-left N", {"team", "T0000002.DAT", "--games-left", "%"}, "team", false},
      {"config --max-games N", {"config", "--max-games", "%"}, "config", false},
      {"list", {"list"}, "list", false},
      {"list --json", {"list", "--json"}, "list-json", false},
      {"check", {"check"}, "check", false},
      {"reset --yes", {"reset", "--yes"}, "reset", true},
  };
  return jobs;
}

std::string TeamName(int i, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "T%07d.%s", i, extension);
  return name;
}

void LayLeague(const fs::path& dir, int teams) {
  for (int i = 1; i <= teams; ++i) {
    const std::string message = TeamName(i, "MSG");
    WriteWholeFile(dir / TeamName(i, "DAT"),
                   BuildTeam(16, "Club " + std::to_string(i), i % 2 ? 'Y' : 'N', message));
    const std::string text = "messages of team " + std::to_string(i);
    WriteWholeFile(dir / message, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  const auto text = [&](const char* name, const std::string& t) {
    WriteWholeFile(dir / name, std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
  };
  text("CONFIG.PVL", "Cost BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
  text("SYSTEM.PVL", "30\r\n67\r\n");
  text("CHAMP.PVL", "champions");
  // Laying it out must not be flushed in the middle of a timed run.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

std::vector<std::string> WithValue(const std::vector<std::string>& args, int value) {
  std::vector<std::string> out = args;
  for (std::string& a : out)
    if (a == "%") a = std::to_string(value);
  return out;
}

struct Timed {
  double seconds = 0;
  long peakKilobytes = 0;
};

// The program run in the current directory, its output thrown away,
// through a launcher of its own (Launch): a child forked from this
// program would be charged what this program holds as its peak.
Timed Spawn(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), {"stump_bench", "--launch", program});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int report[2];
  if (::pipe(report) != 0) throw std::runtime_error("pipe");
  const pid_t launcher = ::fork();
  if (launcher == 0) {
    ::dup2(report[1], 3);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  ::close(report[1]);
  Timed timed;
  int status = -1;
  char text[128] = {};
  const ssize_t n = launcher > 0 ? ::read(report[0], text, sizeof text - 1) : -1;
  ::close(report[0]);
  if (launcher > 0) ::waitpid(launcher, nullptr, 0);
  if (n <= 0 || std::sscanf(text, "%lf %ld %d", &timed.seconds, &timed.peakKilobytes, &status) != 3 ||
      status != 0)
    throw std::runtime_error(program + " " + args[3] + " failed");
  return timed;
}

struct Counted {
  std::uint64_t calls = 0;     // every call through the fault seam
  std::uint64_t listings = 0;  // readings of the game directory itself
};

// The utility's calls through the system-call layer's seam in one run,
// made in a forked child so that nothing of it stays here.
Counted CountedRun(const std::vector<std::string>& args) {
  int tally[2];
  if (::pipe(tally) != 0) throw std::runtime_error("pipe");
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(tally[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    std::vector<std::string> words = {"stumpmaint"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Counted counts;
    SetFaultHook([&counts](SystemCall call, std::string_view name) {
      ++counts.calls;
      if (call == SystemCall::ListDirectory && name == ".") ++counts.listings;
      return false;
    });
    int status = 1;
    try {
      const Invocation invocation = ParseCommandLine(static_cast<int>(words.size()), argv.data(), "bench");
      status = invocation.exitStatus ? *invocation.exitStatus : invocation.command();
    } catch (...) {
    }
    std::fflush(stdout);
    SetFaultHook({});
    const bool sent = status == 0 && ::write(tally[1], &counts, sizeof counts) == sizeof counts;
    ::_exit(sent ? 0 : 1);
  }
  ::close(tally[1]);
  // The figures are far smaller than a pipe holds: the child never waits.
  ::waitpid(child, nullptr, 0);
  Counted counts;
  const bool got = ::read(tally[0], &counts, sizeof counts) == sizeof counts;
  ::close(tally[0]);
  if (!got) throw std::runtime_error("the counted run of " + args[0] + " failed");
  return counts;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct InLeague {
  InLeague(const fs::path& parent, int teams) : dir(parent, "scale") {
    LayLeague(dir.path, teams);
    in.emplace(dir.path);
  }
  ScratchDir dir;
  std::optional<InDirectory> in;
};

ScaleFigure Measure(const fs::path& parent, const Job& job, int teams, const std::string& utility,
                    const std::string& baseline) {
  ScaleFigure f;
  f.job = job.what;
  f.teams = teams;
  // A job that leaves the league as it was costs a run, not a league laid
  // afresh: nine pairs at every size, so that one slow run moves no median.
  f.runs = !job.changesLeague ? 9 : teams >= 10000 ? 3 : teams >= 1000 ? 5 : 9;
  std::optional<InLeague> shared;
  if (!job.changesLeague) shared.emplace(parent, teams);
  const auto run = [&](const std::string& program, std::vector<std::string> args) {
    std::optional<InLeague> fresh;
    if (job.changesLeague) fresh.emplace(parent, teams);
    return Spawn(program, std::move(args));
  };
  std::vector<double> utilitySeconds, baselineSeconds, ratios;
  int value = 1;
  const bool takesValue = std::find(job.args.begin(), job.args.end(), "%") != job.args.end();
  const auto baselineArgs = [&](int v) {
    return std::vector<std::string>{
        "--baseline", std::string(job.baseline) + (takesValue ? ":" + std::to_string(v) : "")};
  };
  // One of each first, unmeasured: the page cache warm for both alike.
  if (!job.changesLeague) {
    run(utility, WithValue(job.args, ++value));
    run(baseline, baselineArgs(++value));
  }
  for (int i = 0; i < f.runs; ++i) {
    Timed u, b;
    // Each value differs from the last, so every save has a change to write.
    const int uv = ++value, bv = ++value;
    if (i % 2 == 0) {
      u = run(utility, WithValue(job.args, uv % 9 + 1));
      b = run(baseline, baselineArgs(bv % 9 + 1));
    } else {
      b = run(baseline, baselineArgs(bv % 9 + 1));
      u = run(utility, WithValue(job.args, uv % 9 + 1));
    }
    utilitySeconds.push_back(u.seconds);
    baselineSeconds.push_back(b.seconds);
    ratios.push_back(u.seconds / b.seconds);
    f.utilityPeakKilobytes = std::max(f.utilityPeakKilobytes, u.peakKilobytes);
    f.baselinePeakKilobytes = std::max(f.baselinePeakKilobytes, b.peakKilobytes);
  }
  f.utilitySeconds = Median(utilitySeconds);
  f.baselineSeconds = Median(baselineSeconds);
  f.ratio = Median(ratios);
  std::optional<InLeague> counted;
  if (job.changesLeague) counted.emplace(parent, teams);
  const Counted counts = CountedRun(WithValue(job.args, ++value % 9 + 1));
  f.callsPerTeam = static_cast<double>(counts.calls) / teams;
  f.listings = counts.listings;
  return f;
}

}  // namespace

std::vector<ScaleFigure> MeasureScaleCost(const fs::path& parent, const std::vector<int>& sizes,
                                          const std::string& utility,
                                          const std::string& baseline,
                                          const std::vector<std::string>& only) {
  std::vector<ScaleFigure> figures;
  for (const Job& job : Jobs()) {
    if (!only.empty() && std::find(only.begin(), only.end(), job.what) == only.end()) continue;
    for (const int teams : sizes) {
      figures.push_back(Measure(parent, job, teams, utility, baseline));
      std::fprintf(stderr, ".");
    }
  }
  std::fprintf(stderr, "\n");
  return figures;
}

void LayScaleLeague(const fs::path& dir, int teams) { LayLeague(dir, teams); }

int Launch(int argc, char** argv) {
  if (argc < 1) return 2;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    ::close(3);
    ::execve(argv[0], argv, environ);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ::dprintf(3, "%.9f %ld %d\n", seconds, usage.ru_maxrss, exit) > 0 ? 0 : 1;
}
