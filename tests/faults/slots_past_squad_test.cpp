// The slots past a team's squad size hold nothing of the file's own records
// past it, nor of a team loaded earlier: whatever command ran before, the
// squad check counts the squad's records alone, as `check` does. Only the
// full creation's own check counts the blank slots it has just made.
#include <algorithm>
#include <array>
#include <functional>

#include "cli/command_line.h"
#include "fault_fixture.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

namespace {

const std::string kOpeners = "Errors in Team : Less than 2 Opening Batsman";
const std::string kMid = "Errors in Team : Less than 4 Mid Order Batsman";
const std::string kBowlers = "Errors in Team : Less than 5 Bowlers in Total!";
const std::string kKeeper = "Errors in Team : No Wicket Keeper!";
using Titles = std::vector<std::string>;

constexpr const char* kTeam = "TEAM.DAT";
constexpr const char* kDonor = "DONOR.DAT";

// Sixteen players who meet every rule four times over: left in memory, they
// would make up for whatever a squad lacks.
std::vector<TeamRecord> DonorPlayers() {
  const char* roles[] = {"Opener", "Top", "Mid", "Tail"};
  std::vector<TeamRecord> players;
  for (int i = 0; i < 16; ++i)
    players.push_back(MakePlayer("Donor " + std::to_string(i + 1),
                                 static_cast<std::uint8_t>(i % 2 == 0 ? 3 : 4), roles[i % 4]));
  return players;
}

// The balanced squad of eleven (two openers, one keeper, five bowlers)
// with `extra` more batsmen, then the first `edit` applied.
std::vector<TeamRecord> SquadOf(int extra, const std::function<void(std::vector<TeamRecord>&)>& edit) {
  std::vector<TeamRecord> players = BalancedSquad();
  for (int i = 0; i < extra; ++i) players.push_back(MakePlayer("Extra", 1, "Top"));
  edit(players);
  return players;
}

void Append(std::vector<TeamRecord>& players, std::initializer_list<TeamRecord> more) {
  players.insert(players.end(), more);
}

struct TeamCase {
  const char* what;
  std::vector<TeamRecord> records;  // as the file holds them
  int squadSize;
  Titles broken;         // what the squad's own records break
  Titles brokenAfterA;   // once A has added its blank Batsman, role Opener
};

std::vector<TeamCase> Cases() {
  const TeamRecord blank = BlankRecord();
  return {
      {"12 records, no opener",
       SquadOf(1, [](auto& p) { p[0].BattingRole = "Mid"; p[1].BattingRole = "Tail"; }), 12,
       {kOpeners}, {kOpeners}},
      {"16 records, SquadSize 12, the fourth Mid only in record 14",
       SquadOf(1, [](auto& p) {
         p[4].BattingRole = "Top";
         Append(p, {MakePlayer("Past 13"), MakePlayer("Past 14", 1, "Mid"), MakePlayer("Past 15"),
                    MakePlayer("Past 16")});
       }),
       12, {kMid}, {kMid}},
      {"16 records, SquadSize 12, blank records past the squad",
       SquadOf(1, [&](auto& p) { p[0].BattingRole = "Top"; Append(p, {blank, blank, blank, blank}); }),
       12, {kOpeners}, {}},
      {"SquadSize 14, only 12 records",
       SquadOf(1, [](auto& p) { p[0].BattingRole = "Top"; }), 14, {kOpeners}, {}},
      {"13 records, SquadSize 13, all rules met", SquadOf(2, [](auto&) {}), 13, {}, {}},
      {"16 records, SquadSize 15, the keeper only in record 16",
       SquadOf(4, [](auto& p) {
         p[3].Style = 1;
         Append(p, {MakePlayer("Keeper 16", 3, "Tail")});
       }),
       15, {kKeeper}, {kKeeper}},
      {"16 records, SquadSize 16, one opener", SquadOf(5, [](auto& p) { p[1].BattingRole = "Top"; }),
       16, {kOpeners}, {kOpeners}},
  };
}

// Twelve batsmen, none an opener: the creation's check still counts the four
// blank slots past them (Batsman, role Opener), so only bowlers and keeper
// are missing.
void QueueCreation(ScriptedConsole& s) {
  s.Key('C').Line("NEWTEAM").Line("New CC").Line("1999");
  for (int i = 0; i < 12; ++i) s.Line("0");
  s.Key(' ').Line("12");
  const char* roles[] = {"2", "3", "4"};
  for (int p = 1; p <= 12; ++p) {
    s.Line("New " + std::to_string(p)).Line("0").Line("1").Line(roles[p % 3]);
    for (int i = 0; i < 5; ++i) s.Line("0");
    s.Line("").Line("");
    for (int i = 0; i < 3; ++i) s.Line("0");
  }
  s.Key(' ').Key(' ').Key(' ');  // two blocks, then the closing screen
}

struct Path {
  const char* name;
  bool donorLoadedFirst;  // otherwise the team itself is loaded
  std::function<void(ScriptedConsole&)> keys;
};

const Path kPaths[] = {
    {"L", true, [](ScriptedConsole& s) { s.Key('L').Line("team.dat"); }},
    {"C", false, QueueCreation},
    {"K", false, [](ScriptedConsole& s) { s.Key('K').Line("QUICK").Line("12").Key(' '); }},
    {"U", true, [](ScriptedConsole& s) { s.Key('U').Line("").Line("q").Keys("      "); }},
    {"D", true, [](ScriptedConsole& s) { s.Key('D').Line("").Line(""); }},
    {"A", true, [](ScriptedConsole& s) { s.Key('A').Key(' '); }},
    {"R", true, [](ScriptedConsole& s) { s.Key('R').Key('Q'); }},
    {"complete reset", true,
     [](ScriptedConsole& s) { s.Key('S').Keys("RY").Key(' ').Line("team.dat").Key('Q'); }},
};

class SlotsPastSquadTest : public GameDirTest {
 protected:
  void Lay(const TeamCase& c) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) fs::remove_all(entry.path());
    script.pending.clear();
    script.seen.clear();
    LayGameFiles();
    std::vector<TeamRecord> records = c.records;
    records[0].NeverDelete = 'Y';  // kept by the complete reset
    WriteTeamFile(kTeam, records, "Team CC", c.squadSize);
    WriteTeamFile(kDonor, DonorPlayers(), "Donor CC");
    StartNewRun();
    StartAtMainMenu(state);
  }

  // The block titles of every check shown since the last call, in order.
  Titles Shown() {
    Titles titles;
    for (const ScreenModel& screen : script.seen)
      for (int row = 1; row <= 25; ++row) {
        const std::string text = RowText(screen, row);
        if (text.rfind("Errors in Team", 0) == 0 &&
            std::find(titles.begin(), titles.end(), text) == titles.end())
          titles.push_back(text);
      }
    script.seen.clear();
    return titles;
  }

  Titles RunMenu(const std::function<void(ScriptedConsole&)>& keys) {
    keys(script);
    RunUntilScriptEnds([&] { MainMenuLoop(state); });
    return Shown();
  }
};

TEST_F(SlotsPastSquadTest, TheCheckCountsTheSquadsOwnRecordsAfterEveryCommand) {
  for (const TeamCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    for (const Path& path : kPaths) {
      SCOPED_TRACE(path.name);
      Lay(c);
      TeamFileName = path.donorLoadedFirst ? kDonor : kTeam;
      LoadTeam(state.team, files);
      // As an L to the team leaves the donor's players in memory.
      if (std::string_view(path.name) != "L") TeamFileName = kTeam;
      const Bytes before = ReadBytes(kTeam);

      const Titles ownCheck = RunMenu(path.keys);
      if (std::string_view(path.name) == "C") {
        EXPECT_EQ(ownCheck, (Titles{kBowlers, kKeeper}));
      }
      const Titles check = RunMenu([](ScriptedConsole& s) { s.Key('U').Line("q").Keys("      "); });

      const bool added = std::string_view(path.name) == "A" && c.squadSize < 16;
      EXPECT_EQ(check, added ? c.brokenAfterA : c.broken);
      if (std::string_view(path.name) == "U") {
        // The file's own records past the squad are kept, zero past its end.
        const Bytes after = ReadBytes(kTeam);
        ASSERT_EQ(after.size(), 16 * kTeamRecordSize);
        const std::size_t squadEnd = static_cast<std::size_t>(c.squadSize) * kTeamRecordSize;
        for (std::size_t i = squadEnd; i < after.size(); ++i)
          ASSERT_EQ(after[i], i < before.size() ? before[i] : 0) << "byte " << i;
      }
    }
  }
}

// `check` reads the same way: the file's records past the squad count
// nowhere.
TEST_F(SlotsPastSquadTest, TheCheckCommandCountsTheSquadsOwnRecords) {
  for (const TeamCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    Lay(c);
    std::array<char*, 3> argv = {const_cast<char*>("stumpmaint"), const_cast<char*>("check"),
                                 const_cast<char*>("team.dat")};
    const Invocation invocation = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "1");
    ASSERT_TRUE(invocation.command);
    ::testing::internal::CaptureStdout();
    const int status = invocation.command();
    const std::string out = ::testing::internal::GetCapturedStdout();
    Titles titles;
    for (std::size_t at = out.find("Errors in Team"); at != std::string::npos;
         at = out.find("Errors in Team", at + 1))
      titles.push_back(out.substr(at, out.find('\n', at) - at));
    EXPECT_EQ(titles, c.broken) << out;
    const bool shortFile = c.records.size() < static_cast<std::size_t>(c.squadSize);
    EXPECT_EQ(status, c.broken.empty() && !shortFile ? 0 : 1) << out;
  }
}

}  // namespace
