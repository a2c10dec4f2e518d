// stump_bench: what the utility costs a terminal and the disk. Prints the
// bytes the terminal backend sends for typical screens, how long a typed
// name's echo takes over a slow line, and the time of the complete game
// reset against plain loops of the same file operations.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reset_cost.h"
#include "scale_baseline.h"
#include "scale_cost.h"
#include "terminal_cost.h"

namespace {

// Defaults give the full run: reset sizes 10 to 10000 and leagues of 100 to 10000 teams. Any entry
// in scaleOnly makes main skip the terminal and reset tables.
struct Options {
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  int maxFiles = 10000;
  int maxTeams = 10000;
  int minTeams = 100;
  bool verbose = false;
  std::vector<std::string> scaleOnly;  // the scale table alone, these jobs of it
};

// A miss shows in the tables alone: main still returns 0.
const char* Verdict(bool pass) { return pass ? "PASS" : "MISS"; }

// Control bytes as C escapes, so a dump shows what went over the wire.
std::string Escaped(std::string_view bytes) {
  std::string out;
  // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative and pass
  // the c < 0x20 test. As it is, such bytes are copied unchanged, so UTF-8 text stays readable.
  for (const unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      // Four characters and the terminator fit easily: byte 0x07 becomes \x07.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void PrintTerminal(const TerminalCost& cost, bool verbose) {
  std::printf("Bytes sent to the terminal (terminal backend, 80x25, TERM=xterm-256color)\n\n");
  std::printf("  %-34s %7s  %-9s %s\n", "screen", "bytes", "goal", "limit from");
  for (const TerminalFigure& f : cost.screens) {
    // Screens without a goal are listed for information and get no verdict.
    if (!f.hasGoal) {
      std::printf("  %-34s %7ld  %-9s %s\n", f.what.c_str(), f.bytes, "-", "(no goal)");
      continue;
    }
    char goal[32];
    // The limit is printed rounded to a whole number, while the verdict below compares with the
    // full value. At a limit of 80, a screen of exactly 80 bytes passes under "<=" and misses
    // under "<".
    std::snprintf(goal, sizeof goal, "%s%.0f", f.atMost ? "<=" : "<", f.limit);
    const double bytes = static_cast<double>(f.bytes);
    std::printf("  %-34s %7ld  %-6s %s %s\n", f.what.c_str(), f.bytes, goal,
                Verdict(f.atMost ? bytes <= f.limit : bytes < f.limit), f.basis.c_str());
  }
  if (verbose)
    for (const TerminalFigure& f : cost.screens)
      std::printf("\n--- %s ---\n%s\n", f.what.c_str(), Escaped(f.output).c_str());
  std::printf("\nKey to echo over a line of 9,600 bit/s (each byte 1.04 ms after the one\n"
              "before it), milliseconds:\n\n");
  for (const EchoTiming& t : cost.slowLink) {
    // Sorts a copy, because the line ends with the times in their measured order. An empty list is
    // skipped, since it has no median and back() would be invalid. With an even count the upper of
    // the two middle values is shown: of four times, the third smallest.
    std::vector<double> ms = t.milliseconds;
    if (ms.empty()) continue;
    std::sort(ms.begin(), ms.end());
    std::printf("  %-34s median %6.1f  slowest %6.1f  keys:", t.what.c_str(), ms[ms.size() / 2],
                ms.back());
    for (const double m : t.milliseconds) std::printf(" %.1f", m);
    std::printf("\n");
  }
  std::printf("\n");
}

// Prints one row per size. Times are divided by the number of team files, so rows of different
// sizes can be compared directly. The figures are expected in rising order of size, as growth is
// measured against the row before.
void PrintReset(const std::vector<ResetFigure>& figures, const std::filesystem::path& dir) {
  std::printf("Complete reset, every other team never-delete, 12 records each, one message\n"
              "file each, the backup on (in %s)\n", dir.c_str());
  std::printf("Microseconds per team file, medians of the runs. one flush: the same file\n"
              "operations (backup moves and copies included) written out directly, then one\n"
              "syncfs, the least a durable reset can do; no flush: that loop without it.\n"
              "flushes and stats: the reset's own calls through the system-call layer\n"
              "(stats per file, message files counted).\n\n");
  // The column widths here repeat those of the row format below; change both together.
  std::printf("  %6s %4s %9s %9s %6s %5s %8s %5s %9s %7s %5s %6s\n", "files", "runs", "reset",
              "one flush", "ratio", "<1.5", "growth", "lin.", "no flush", "flushes", "<=4",
              "stats");
  const ResetFigure* previous = nullptr;
  for (const ResetFigure& f : figures) {
    const double n = f.files;
    // Seconds for the whole run become microseconds per team: 0.25 s for 1000 files is 250.
    const double reset = f.resetSeconds / n * 1e6, plain = f.plainSeconds / n * 1e6,
                 unsynced = f.unsyncedSeconds / n * 1e6;
    const double ratio = reset / plain;
    char growth[16] = "-", linear[8] = "-";
    // The first row has nothing to compare with and keeps its dashes. After a row of 200
    // microseconds per file, one of 250 shows x1.25 and PASS; 300 or more would be a MISS.
    if (previous) {
      const double g = reset / (previous->resetSeconds / previous->files * 1e6);
      std::snprintf(growth, sizeof growth, "x%.2f", g);
      std::snprintf(linear, sizeof linear, "%s", Verdict(g < 1.5));
    }
    std::printf("  %6d %4d %9.1f %9.1f %6.2f %5s %8s %5s %9.1f %7llu %5s %6.2f\n", f.files, f.runs,
                reset, plain, ratio, Verdict(ratio < 1.5), growth, linear, unsynced,
                static_cast<unsigned long long>(f.flushes), Verdict(f.flushes <= 4),
                f.statsPerFile);
    // Points into the caller's vector, which stays unchanged during the loop, so the pointer
    // remains valid.
    previous = &f;
  }
  std::printf("\n  growth: the reset's time per file against the row above; cost linear in\n"
              "  the number of files keeps it near x1 (PASS under x1.5).\n");
}

// The ratio is printed as measured, not worked out from the two times beside it: a median of
// paired ratios can differ from the quotient of two separate times.
void PrintScale(const std::vector<ScaleFigure>& figures) {
  std::printf("\nCost against the league's size: teams of 16 records, every other one\n"
              "never-delete, each with a message file. ratio: the median over paired runs of\n"
              "the utility's wall time over the baseline's (the same file work and flushes,\n"
              "in plain C calls; both run as programs). calls: the utility's calls through\n"
              "the system-call seam per team; lists: its readings of the game directory.\n"
              "peak: the most resident memory of a run, KB.\n\n");
  std::printf("  %-26s %6s %4s %9s %9s %6s %8s %5s %8s %8s\n", "job", "teams", "runs", "utility",
              "baseline", "ratio", "calls", "lists", "peak", "baseline");
  // Second heading row, for the units; its widths must match the row above and the data rows.
  std::printf("  %-26s %6s %4s %9s %9s %6s %8s %5s %8s %8s\n", "", "", "", "ms", "ms", "", "/team",
              "", "KB", "peak KB");
  for (const ScaleFigure& f : figures)
    std::printf("  %-26s %6d %4d %9.2f %9.2f %6.2f %8.2f %5llu %8ld %8ld\n", f.job.c_str(), f.teams,
                f.runs, f.utilitySeconds * 1e3, f.baselineSeconds * 1e3, f.ratio, f.callsPerTeam,
                static_cast<unsigned long long>(f.listings), f.utilityPeakKilobytes,
                f.baselinePeakKilobytes);
}

void Usage() {
  std::fprintf(stderr,
               "Usage: stump_bench [--dir DIR] [--max-files N] [--max-teams N] [--verbose]\n"
               "  --dir DIR      where the scratch game directories go (default: %s)\n"
               "  --max-files N  largest reset size of 10, 100, 1000, 10000 (default 10000)\n"
               "  --max-teams N  largest league of the scale table's 100, 1000, 10000\n"
               "                 (default 10000)\n"
               "  --min-teams N  smallest league of the scale table (default 100)\n"
               "  --scale JOB    the scale table alone, with this job (repeatable), e.g. list\n"
               "  --lay-league DIR N  lay a league of N teams in DIR (for a profiler) and end\n"
               "  --verbose      also print the bytes each screen sent\n",
               std::filesystem::temp_directory_path().c_str());
}

}  // namespace

// The special modes are matched first, by position, and return without measuring anything.
// Otherwise the options are read and the tables printed one after another. Returns 0 when the run
// completes, 1 when a measurement throws and 2 for a bad option.
int main(int argc, char** argv) {
  // The scale table's baseline, run by this program as a program of its own.
  if (argc == 3 && std::string_view(argv[1]) == "--baseline") return RunBaseline(argv[2]);
  // Drops the program name and the flag, so the command to launch starts at index 0: "--launch
  // prog x" passes a count of 2 with prog first.
  if (argc >= 3 && std::string_view(argv[1]) == "--launch") return Launch(argc - 2, argv + 2);
  if (argc == 4 && std::string_view(argv[1]) == "--lay-league") {
    LayScaleLeague(argv[2], std::atoi(argv[3]));
    return 0;
  }
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but comes last fails its i + 1 < argc test and falls through to
    // the usage text.
    if (arg == "--dir" && i + 1 < argc) {
      options.dir = argv[++i];
    } else if (arg == "--max-files" && i + 1 < argc) {
      options.maxFiles = std::atoi(argv[++i]);
    } else if (arg == "--max-teams" && i + 1 < argc) {
      options.maxTeams = std::atoi(argv[++i]);
    } else if (arg == "--min-teams" && i + 1 < argc) {
      options.minTeams = std::atoi(argv[++i]);
    } else if (arg == "--scale" && i + 1 < argc) {
      // Adds to the list, so --scale can be given several times.
      options.scaleOnly.emplace_back(argv[++i]);
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      Usage();
      return 2;
    }
  }
  try {
    if (options.scaleOnly.empty()) {
      PrintTerminal(MeasureTerminalCost(options.dir), options.verbose);
      // Redirected output is buffered in blocks; flushing shows the finished table before the next
      // long measurement begins.
      std::fflush(stdout);
      std::vector<int> sizes;
      // Powers of ten up to the maximum: a limit of 5000 gives 10, 100 and 1000.
      for (int n = 10; n <= options.maxFiles; n *= 10) sizes.push_back(n);
      PrintReset(MeasureResetCost(options.dir, sizes), options.dir);
      std::fflush(stdout);
    }
    std::vector<int> leagues;
    // Steps up from minTeams, so a minimum of 200 gives 200 and 2000 under the default maximum.
    for (int n = options.minTeams; n <= options.maxTeams; n *= 10) leagues.push_back(n);
    // /proc/self/exe names this very program, which acts as the baseline when run with --baseline.
    PrintScale(MeasureScaleCost(options.dir, leagues, STUMPMAINT_PATH, "/proc/self/exe",
                                options.scaleOnly));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stump_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
