// What each command costs beside a league of 100 and of 1,000 teams, in
// system calls counted through the seam and in readings of the directory:
// figures that hold on any machine at any load, unlike a time. A one-team
// job must not grow with the league; a walk of every team must stay a few
// calls each; the reset must list the directory once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_child.h"
#include "core/files/fault_points.h"
#include "faults/fault_fixture.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct RunCost {
  int status = -1;
  std::uint64_t calls = 0;     // every call through the seam
  std::uint64_t listings = 0;  // readings of the game directory itself
  long peakKilobytes = 0;
};

// One run in a child, its calls counted there and sent back through a pipe.
RunCost Cost(const std::vector<std::string>& args) {
  int tally[2];
  if (::pipe(tally) != 0) return {};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(tally[0]);
    std::uint64_t counts[3] = {0, 0, 0};
    SetFaultHook([&](SystemCall call, std::string_view name) {
      ++counts[1];
      if (call == SystemCall::ListDirectory && name == ".") ++counts[2];
      return false;
    });
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    counts[0] = static_cast<std::uint64_t>(RunCommandLine(args));
    SetFaultHook({});
    const bool sent = ::write(tally[1], counts, sizeof counts) == sizeof counts;
    ::_exit(sent ? 0 : 1);
  }
  ::close(tally[1]);
  std::uint64_t counts[3] = {~0ull, 0, 0};
  const bool got = child > 0 && ::read(tally[0], counts, sizeof counts) == sizeof counts;
  ::close(tally[0]);
  RunCost cost;
  struct rusage usage {};
  int status = 0;
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !got) {
    ADD_FAILURE() << "no child for " << testing::PrintToString(args);
    return cost;
  }
  cost.status = static_cast<int>(counts[0]);
  cost.calls = counts[1];
  cost.listings = counts[2];
  cost.peakKilobytes = usage.ru_maxrss;
  return cost;
}

std::string TeamName(int i, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "T%07d.%s", i, extension);
  return name;
}

// Teams of 16 records, every other one never-delete, each with its message
// file, beside the settings files and a state file: a league as the board
// keeps it, in a folder of its own under the test's directory.
fs::path LayLeague(const fs::path& parent, int teams) {
  const fs::path where = parent / ("league-" + std::to_string(teams));
  fs::create_directory(where);
  const fs::path previous = fs::current_path();
  fs::current_path(where);
  // Sixteen players that pass every rule of squad make-up, so `check` finds
  // nothing to say.
  std::vector<TeamRecord> records = BalancedSquad();
  for (int i = 12; i <= 16; ++i) records.push_back(MakePlayer("Player " + std::to_string(i), 1, "Mid"));
  for (int i = 1; i <= teams; ++i) {
    records[0].NeverDelete = i % 2 == 1 ? 'Y' : 'N';
    records[0].MessageFile = TeamName(i, "MSG");
    WriteTeamFile(TeamName(i, "DAT"), records, "Club " + std::to_string(i));
    WriteText(TeamName(i, "MSG"), "messages of team " + std::to_string(i));
  }
  WriteText("CONFIG.PVL", "Cost BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
  WriteText("SYSTEM.PVL", "30\r\n67\r\n");
  WriteText("CHAMP.PVL", "champions");
  fs::current_path(previous);
  return where;
}

struct CommandCost {
  const char* what;
  std::vector<std::string> args;
};

const std::vector<CommandCost>& Commands() {
  static const std::vector<CommandCost> commands = {
      {"team", {"team", "T0000002.DAT", "--games-left", "3"}},
      {"config", {"config", "--max-games", "5"}},
      {"length", {"length"}},
      {"list", {"list"}},
      {"list --json", {"list", "--json"}},
      {"check", {"check"}},
      {"reset --yes", {"reset", "--yes"}},  // last: it changes the league
  };
  return commands;
}

class LeagueCost : public GameDirTest {
 protected:
  // Every command's cost beside a league of that many teams, in its order.
  std::vector<RunCost> CostsBeside(int teams) {
    const fs::path league = LayLeague(dir, teams);
    fs::current_path(league);
    std::vector<RunCost> costs;
    for (const CommandCost& command : Commands()) {
      costs.push_back(Cost(command.args));
      EXPECT_EQ(costs.back().status, 0) << command.what << " beside " << teams << " teams";
    }
    fs::current_path(dir);
    return costs;
  }
};

double PerTeam(const RunCost& cost, int teams) {
  return static_cast<double>(cost.calls) / teams;
}

TEST_F(LeagueCost, CallsAndListingsHoldFrom100To1000Teams) {
  const std::vector<RunCost> small = CostsBeside(100);
  const std::vector<RunCost> large = CostsBeside(1000);
  for (std::size_t i = 0; i < Commands().size(); ++i) {
    const std::string what = Commands()[i].what;
    std::printf("%-12s calls/team %6.2f %6.2f  listings %llu %llu\n", what.c_str(),
                PerTeam(small[i], 100), PerTeam(large[i], 1000),
                static_cast<unsigned long long>(small[i].listings),
                static_cast<unsigned long long>(large[i].listings));
    SCOPED_TRACE(what + ": " + std::to_string(small[i].calls) + " calls and " +
                 std::to_string(small[i].listings) + " listings at 100 teams, " +
                 std::to_string(large[i].calls) + " and " + std::to_string(large[i].listings) +
                 " at 1,000");
    if (what == "team" || what == "config") {
      EXPECT_EQ(small[i].listings, 0u);
      EXPECT_EQ(large[i].listings, 0u);
      EXPECT_EQ(large[i].calls, small[i].calls) << "a one-team job grew with the league";
    } else if (what == "length") {  // none where SYSTEM.PVL has its exact name
      EXPECT_LE(small[i].listings, 1u);
      EXPECT_LE(large[i].listings, 1u);
    } else if (what == "reset --yes") {
      EXPECT_EQ(small[i].listings, 1u);
      EXPECT_EQ(large[i].listings, 1u);
      // A team and its message file. A deleted team is opened, stated,
      // locked and read in the plan (the manifest takes its checksum from
      // that read), then stated and moved: 6. A kept one is read so too and
      // unlocked, its descriptor, open for reading and writing, kept for
      // the backup's copy (a read, the copy made and written) and for its
      // step once a stat shows the name still leads to it (locked, read,
      // written): 12. Each message file is stated in the plan, opened and
      // read for the manifest, stated and moved: 5. So 14 a team, where
      // every step's check of what was planned and every lock stay.
      // At 100 teams the run's own calls (the lock, the settings, the
      // backup folder, the flushes) weigh more: the figure is each added team's.
      EXPECT_LE(static_cast<double>(large[i].calls - small[i].calls) / 900, 14.1);
      EXPECT_LE(PerTeam(large[i], 1000), 14.25);
    } else {  // list, list --json, check
      EXPECT_LE(small[i].listings, 1u);
      EXPECT_LE(large[i].listings, 1u);
      EXPECT_LE(PerTeam(small[i], 100), 5.0);
      EXPECT_LE(PerTeam(large[i], 1000), 5.0);
    }
  }
}

// Memory is the sanitizers' own business under them: measured only without.
// What grows with the league is the run's one listing (about 20 bytes an
// entry), the team files' names and what the command keeps of each team:
// list its rows' texts until the widest of each column is known (under
// 1 MB in all); the reset its plan, 32 bytes a team (the file and its
// message file in 16 each, their names where the listing has them) and
// the deleted teams' checksums, never its steps, a manifest or a journal
// made whole before it is written (which took 13 MB more), nor an index of
// the listing to follow its moves: about 770 KB in all, where the plan's
// strings and a copy of every name took 3.1 MB.
TEST_F(LeagueCost, PeakMemoryGrowsByAMegabyteAtMostFrom100To10000Teams) {
  if (kSanitized) GTEST_SKIP() << "peak memory means nothing under the address sanitizer";
  // Both leagues laid before either is measured, so each child starts from
  // the same parent.
  const fs::path small = LayLeague(dir, 100);
  const fs::path large = LayLeague(dir, 10000);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, std::vector<std::string>{"list", "--json"},
        std::vector<std::string>{"reset", "--yes"}}) {  // last: it changes the leagues
    fs::current_path(small);
    const RunCost beside100 = Cost(args);
    fs::current_path(large);
    const RunCost beside10000 = Cost(args);
    fs::current_path(dir);
    EXPECT_EQ(beside100.status, 0);
    EXPECT_EQ(beside10000.status, 0);
    const std::string what = testing::PrintToString(args);
    std::printf("%-22s peak KB %6ld %6ld\n", what.c_str(), beside100.peakKilobytes,
                beside10000.peakKilobytes);
    EXPECT_LE(beside10000.peakKilobytes - beside100.peakKilobytes, 1024)
        << what << ": " << beside100.peakKilobytes << " KB at 100 teams, "
        << beside10000.peakKilobytes << " KB at 10,000";
  }
}

}  // namespace
