// The main menu loop: the team reloaded before every menu, key L in all its
// outcomes, keys without a command, the quit, and a whole run from start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/team/config.h"
#include "core/game_directory.h"
#include "core/team/team_file.h"
#include "shell/main_menu.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {

// The whole 25-row menu as RowText gives it, ready for ScreenReads. With an empty club the Current
// Team row ends at its colon, since the blank after it is trimmed. On an all-blank row
// find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes empty.
std::vector<std::string> MenuRows(const std::string& club) {
  const std::string in = std::string(25, ' ');
  std::vector<std::string> rows = {
      "",
      "",
      "                           Stumpshire",
      "                  One Day International Cricket Simulator",
      "",
      "                        Team Maintanence Utility",
      "                        ------------------------",
      "",
      "                       Current Team : " + club,
      "",
      in + "[S] Setup BBS Configuration",
      "",
      in + "[L] Load New Team",
      in + "[D] Display Team Data",
      in + "[B] Team BBS Information",
      in + "[C] Create New Team",
      in + "[U] Update Current Team",
      in + "[R] Reset Team Records",
      in + "[F] Freshen Team Statistics",
      in + "[E] Erase A Team File",
      in + "[A] Add New Player",
      in + "[K] Kwik Team Create",
      "",
      in + "[Q] Quit To Dos",
      "",
  };
  // RowText drops trailing blanks.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// A set, because directory_iterator promises no order.
std::set<std::string> DirectoryNames() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.insert(entry.path().filename().string());
  return names;
}

// A console whose key reads run test code first, to change the disk between
// two menus the way another program could.
struct HookedKeys {
  // One function for each expected key read: it may change files and then returns the key.
  std::vector<std::function<int()>> steps;
  std::vector<ScreenModel> seen;
  // The installed callback holds this, so the object must stay where it was built for as long as
  // its console is in use.
  explicit HookedKeys(std::vector<std::function<int()>> keySteps) : steps(std::move(keySteps)) {
    outer = InstallConsoleBackend(ConsoleBackend{
        .readKey =
            [this] {
              // The screen is recorded before the count is checked, so the read that finds no step
              // left is recorded too. One step therefore gives two screens: the menu that got the
              // key and the menu drawn after it.
              seen.push_back(CurrentScreen());
              if (seen.size() > steps.size()) throw ScriptExhausted();
              return steps[seen.size() - 1]();
            },
        .delay = nullptr,
        .present = nullptr,
    });
  }
  // Puts back the console that was active before, which lets a test use this inside the fixture's
  // own scripted console.
  ~HookedKeys() { RestoreConsole(std::move(outer)); }
  ConsoleState outer;
};

class MainMenu : public GameDirTest {
 protected:
  // The two teams differ in club name, so the menu's Current Team row tells which file was loaded.
  void SetUp() override {
    GameDirTest::SetUp();
    WriteTeamFile("TEAM1.DAT", {MakePlayer("Ada Crease"), MakePlayer("Al Edge")}, "Alpha Club");
    WriteTeamFile("TEAM2.DAT", {MakePlayer("Bo Bails")}, "Beta Club");
    TeamFileName = "TEAM1.DAT";
  }
};

}  // namespace

TEST_F(MainMenu, DrawsEveryRowInItsColourWithTheCursorOnRow25) {
  // X has no command, so the loop comes round and asks for a key the script does not have, which
  // ends the run. Unlike HookedKeys, the script does not record that last unanswered read, hence
  // one screen.
  script.Key('X');
  RunUntilScriptEnds([&] { MainMenuLoop(state); });
  ASSERT_EQ(script.seen.size(), 1u);
  const ScreenModel& menu = script.seen[0];
  EXPECT_TRUE(ScreenReads(menu, MenuRows("Alpha Club")));
  struct Spot {
    int x, y;
    std::uint8_t attr;
  };
  // Column 39 on row 9 is where the club name begins, after 23 blanks and the 15 columns of
  // "Current Team : ".
  for (const Spot& c : {Spot{28, 3, kWhite}, Spot{19, 4, kWhite}, Spot{25, 6, kGreen},
                        Spot{25, 7, kYellow}, Spot{24, 9, kWhite}, Spot{39, 9, kWhite},
                        Spot{26, 11, kLightMagenta}, Spot{26, 13, kWhite}, Spot{26, 22, kWhite},
                        Spot{26, 24, kWhite}})
    EXPECT_EQ(AttrAt(menu, c.x, c.y), c.attr) << "column " << c.x << " row " << c.y;
  EXPECT_EQ(menu.cursorX, 1);
  EXPECT_EQ(menu.cursorY, 25);
}

TEST_F(MainMenu, KeysWithoutACommandRedrawTheMenuFromTheFileOnDisk) {
  const Bytes before = ReadBytes("TEAM1.DAT");
  for (const int key : {int{'X'}, int{'9'}, int{' '}, int{kKeyEscape}, int{kKeyUp},
                        int{kKeyFunction}}) {
    SCOPED_TRACE(key);
    // The step below renames the club on disk, so each key must start from the original file
    // again.
    WriteBytes("TEAM1.DAT", before);
    // The file changes after the first menu is drawn and before the key is returned. The second
    // menu can show Renamed Club only by reading the disk again.
    HookedKeys console({[key] {
      WriteTeamFile("TEAM1.DAT", {MakePlayer("Ada Crease")}, "Renamed Club");
      return key;
    }});
    EXPECT_EQ(RunUntilScriptEnds([&] { MainMenuLoop(state); }), ScriptRun::AskedForMore);
    ASSERT_EQ(console.seen.size(), 2u);
    EXPECT_TRUE(ScreenReads(console.seen[0], MenuRows("Alpha Club")));
    EXPECT_TRUE(ScreenReads(console.seen[1], MenuRows("Renamed Club")));
  }
  // None of these keys may create a file, the settings file included.
  EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"TEAM1.DAT", "TEAM2.DAT"}));
}

// A team of no slots is a team: the menu names its club and D heads its
// two empty tables with its season and club.
TEST_F(MainMenu, HeaderOnlyTeamShowsItsClubAndEmptyTables) {
  TeamRecord header = MakePlayer("Header");
  header.Season = "2001/02";
  // The second record, Beyond, must not turn up as a player row in either table.
  WriteHeaderOnlyTeam("TEAM1.DAT", {header, MakePlayer("Beyond", 2)}, "Header Club");
  // D opens the first table, each empty line leaves one table, and X at the menu ends the run.
  // That makes four screens: menu, two tables, menu.
  script.Key('D').Line("").Line("").Key('X');
  EXPECT_EQ(RunUntilScriptEnds([&] { MainMenuLoop(state); }), ScriptRun::AskedForMore);
  ASSERT_EQ(script.seen.size(), 4u);
  EXPECT_TRUE(ScreenReads(script.seen[0], MenuRows("Header Club")));
  for (const std::size_t table : {1u, 2u}) {
    const ScreenModel& screen = script.seen[table];
    EXPECT_EQ(RowText(screen, 2),
              table == 1 ? "2001/02 Header Club" : "2001/02 Header Club Bowlers")
        << ScreenDump(screen);
    EXPECT_EQ(RowText(screen, 6), "") << "no player rows";
  }
  EXPECT_TRUE(ScreenReads(script.seen[3], MenuRows("Header Club")));
}

// Key L: what the sysop types, and the team the menu shows afterwards.
TEST_F(MainMenu, LoadNewTeamOutcomes) {
  WriteText("CONFIG.PVL", "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n");
  // A whole record naming a club, but with a squad size no team has.
  WriteTeamFile("GHOST.DAT", {MakePlayer("Nobody")}, "Ghost Club", 17);
  WriteBytes("SHORT.DAT", Bytes(100, 'x'));
  struct Case {
    std::vector<std::string> lines;
    std::string fileName, club;
  };
  // An empty entry after key L keeps the current team, unlike at start-up, where it asks again.
  // After a refused name the first empty line answers the message and the second one the prompt. A
  // file that opens but holds no team still becomes the current file, and the menu then shows no
  // club.
  const Case cases[] = {
      {{""}, "TEAM1.DAT", "Alpha Club"},
      {{"NOPE.DAT", "", ""}, "TEAM1.DAT", "Alpha Club"},
      {{"team2.dat"}, "team2.dat", "Beta Club"},
      {{"NOPE.DAT", "", "TEAM2.DAT"}, "TEAM2.DAT", "Beta Club"},
      {{"CONFIG.PVL"}, "CONFIG.PVL", ""},
      {{"GHOST.DAT"}, "GHOST.DAT", ""},
      {{"SHORT.DAT"}, "SHORT.DAT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back() + " after " + c.lines.front());
    ScriptedConsole console;
    StartNewRun();
    // The case before may have left another name here, and the cases that keep the old team depend
    // on this one.
    TeamFileName = "TEAM1.DAT";
    console.Key('l');
    for (const std::string& line : c.lines) console.Line(line);
    console.Key('X');
    EXPECT_EQ(RunUntilScriptEnds([&] { MainMenuLoop(state); }), ScriptRun::AskedForMore);
    // One screen for each line typed, plus the menu that took l and the menu that took X.
    ASSERT_EQ(console.seen.size(), c.lines.size() + 2);
    EXPECT_EQ(RowText(console.seen[1], 1), "Teams On Disk");
    EXPECT_TRUE(ScreenReads(console.seen.back(), MenuRows(c.club)));
    EXPECT_EQ(TeamFileName, c.fileName);
  }
}

TEST_F(MainMenu, QuitWritesTheSettingsLeavesTeamsAloneAndEndsTheLoop) {
  const Bytes team = ReadBytes("TEAM1.DAT");
  for (const char key : {'Q', 'q'}) {
    SCOPED_TRACE(key);
    // Removed so that the text compared below must come from this pass and not from the quit
    // before it.
    std::filesystem::remove(kConfigFileName);
    BbsConfig.BbsName = "Cricket Corner";
    BbsConfig.MaxGamesPerDay = 3;
    BbsConfig.GracePeriod = 14;
    BbsConfig.CurrentDay = 42;
    ScriptedConsole console;
    console.Key(key);
    EXPECT_EQ(RunUntilScriptEnds([&] { MainMenuLoop(state); }), ScriptRun::Finished);

    // The settings go out one to a line in the order name, games per day, grace period, current
    // day, then a real number in exponent form with a leading blank.
    EXPECT_EQ(ReadText(kConfigFileName),
              "Cricket Corner\r\n3\r\n14\r\n42\r\n 0.0000000000E+00\r\n");
    EXPECT_EQ(ReadBytes("TEAM1.DAT"), team);
    EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"CONFIG.PVL", "TEAM1.DAT", "TEAM2.DAT"}));

    SCOPED_TRACE(ScreenDump(CurrentScreen()));
    EXPECT_EQ(RowText(1), "Thanks for using this product");
    EXPECT_EQ(RowText(2), "");
    EXPECT_EQ(RowText(3), "Comments and suggestions are very welcome");
    const std::string sendTo = RowText(4);
    EXPECT_EQ(sendTo.substr(0, 8), "send to ");
    // "send to " fills indexes 0 to 7. Searching from index 9 requires at least one character of
    // the address before the @.
    EXPECT_NE(sendTo.find('@', 9), std::string::npos);
    EXPECT_EQ(AttrAt(1, 4), kWhite);
    for (int x = 9; x <= static_cast<int>(sendTo.size()); ++x) EXPECT_EQ(AttrAt(x, 4), kLightRed);
    // Three empty lines follow the address.
    EXPECT_EQ(WhereX(), 1);
    // The address stands on row 4 and rows 5 to 7 are empty, which leaves the cursor on row 8.
    EXPECT_EQ(WhereY(), 8);
  }
}

// A new game directory: the settings file is created, and naming it is the
// only way to the menu, which then shows no club.
TEST_F(MainMenu, WholeRunInAnEmptyDirectory) {
  // Undoes the fixture's two teams, leaving no team file to list or load.
  std::filesystem::remove("TEAM1.DAT");
  std::filesystem::remove("TEAM2.DAT");
  StartNewRun();
  // The blank passes the title screen, the empty line redraws the listing, the settings file's
  // name leads to the menu, and Q ends the run.
  script.Key(' ').Line("").Line("CONFIG.PVL").Key('Q');
  const GameDirectory opened = OpenGameDirectory(files);
  EXPECT_EQ(opened.status, GameDirectoryStatus::Ready);
  EXPECT_EQ(RunUntilScriptEnds([&] { RunUtility(files, opened.config); }), ScriptRun::Finished);

  ASSERT_EQ(script.seen.size(), 4u);
  EXPECT_EQ(RowText(script.seen[0], 5), std::string(29, ' ') + "Stumpshire");
  for (int i : {1, 2}) {
    const ScreenModel& listing = script.seen[i];
    EXPECT_EQ(RowText(listing, 4), "Valid DATA files avialable") << ScreenDump(listing);
    EXPECT_EQ(RowText(listing, 6), "") << ScreenDump(listing);
    EXPECT_EQ(RowText(listing, 7), "Name of File to Load :") << ScreenDump(listing);
  }
  EXPECT_TRUE(ScreenReads(script.seen[3], MenuRows("")));
  // The title screen's eleven waits of 500 ms make 5500; the rest of the run adds no delay.
  EXPECT_EQ(script.elapsedMs, 5500);
  // Created with its defaults, then written again at the quit.
  EXPECT_EQ(ReadText(kConfigFileName), "Your BBS Name\r\n1\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
}
