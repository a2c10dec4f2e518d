// The "Teams On Disk" listing and the team-file prompt at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/team/team_file.h"
#include "screens/team_choice.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {

// The prompt is 22 columns wide and a blank follows it, so the typed name begins at column 24.
const std::string kPrompt = "Name of File to Load :";
const std::string kNoSuchFile = "File DOES NOT Exist!!  Press ENTER to reselect";

// The row the prompt stands on, below however many names the listing shows.
int PromptRow(const ScreenModel& screen) {
  for (int row = 1; row <= kScreenHeight; ++row)
    if (RowText(screen, row).starts_with(kPrompt)) return row;
  // ADD_FAILURE records the failure but does not leave the function, so a row still has to be
  // returned.
  ADD_FAILURE() << "no prompt\n" << ScreenDump(screen);
  return kScreenHeight;
}

class TeamSelection : public GameDirTest {
 protected:
  // TEAM1.DAT is on disk for each test, so a listing has at least one name unless the test removes
  // it.
  void SetUp() override {
    GameDirTest::SetUp();
    WriteTeamFile("TEAM1.DAT", {MakePlayer("Ada Crease")}, "Alpha Club");
  }
};

}  // namespace

TEST_F(TeamSelection, ListingShowsTeamFilesInColourThenLeavesTheCursorForThePrompt) {
  // Written in lower case but expected as TEAM2.DAT: the listing shows names in capitals.
  // NOTES.TXT and the directory FOLDER.DAT must both stay out of it, the latter in spite of its
  // ending.
  WriteTeamFile("team2.dat", {MakePlayer("Bo Bails")}, "Beta Club");
  WriteText("NOTES.TXT", "not a team");
  std::filesystem::create_directory("FOLDER.DAT");
  // Puts text on the screen first, so the row checks fail if the listing does not clear it.
  Write("left over from the screen before");

  ShowTeamsOnDisk();

  const std::vector<std::string> rows = {
      "Teams On Disk", "-------------", "", "Valid DATA files avialable", "", "TEAM1.DAT",
      "TEAM2.DAT",     "",
  };
  EXPECT_TRUE(ScreenReads(CurrentScreen(), rows));
  EXPECT_TRUE(RowColours(CurrentScreen(), 1,
                         {kGreen, kYellow, kAnyColour, kWhite, kAnyColour, kLightMagenta}));
  // Row 7 is the second file name, nine characters long; column 9 checks that the colour reaches
  // its end.
  EXPECT_EQ(AttrAt(9, 7), kLightMagenta);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 9);
  EXPECT_EQ(TextAttr(), kWhite);
}

// With no names to list, the blank rows 5 and 6 meet and the prompt moves up to row 7.
TEST_F(TeamSelection, ListingOfADirectoryWithoutTeamsHasTwoEmptyLinesBeforeThePrompt) {
  std::filesystem::remove("TEAM1.DAT");
  ShowTeamsOnDisk();
  EXPECT_EQ(RowText(4), "Valid DATA files avialable");
  EXPECT_EQ(RowText(5), "");
  EXPECT_EQ(RowText(6), "");
  EXPECT_EQ(WhereY(), 7);
}

// Names the prompt accepts, and the TeamFileName each leaves.
TEST_F(TeamSelection, AcceptsAnyFileThatOpensAndKeepsTheNameAsTyped) {
  // LONGNAME.DAT is 12 characters, the most a name keeps. LONGNAME.DATXYZ is therefore cut to it
  // and opens, while the other names come through with their letter case unchanged.
  WriteTeamFile("LONGNAME.DAT", {MakePlayer("Cy Cover")}, "Long Club");
  WriteText("CONFIG.PVL", "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n");
  struct Case {
    std::string typed, expected;
  };
  for (const Case& c : {Case{"TEAM1.DAT", "TEAM1.DAT"}, Case{"team1.dat", "team1.dat"},
                        Case{"Team1.Dat", "Team1.Dat"}, Case{"LONGNAME.DATXYZ", "LONGNAME.DAT"},
                        Case{"CONFIG.PVL", "CONFIG.PVL"}}) {
    SCOPED_TRACE(c.typed);
    // A fresh console for each name keeps console.seen to that case's single screen.
    ScriptedConsole console;
    console.Line(c.typed);
    StartNewRun();
    EXPECT_EQ(RunUntilScriptEnds([&] { SelectTeamAtStart(state.team); }), ScriptRun::Finished);
    EXPECT_EQ(TeamFileName, c.expected);
    // The name echoes in light magenta after the white prompt.
    ASSERT_EQ(console.seen.size(), 1u);
    const int row = PromptRow(console.seen[0]);
    // The echo still shows all that was typed, even where TeamFileName keeps just the first 12
    // characters.
    EXPECT_EQ(RowText(row), kPrompt + " " + c.typed);
    EXPECT_EQ(AttrAt(1, row), kWhite);
    EXPECT_EQ(AttrAt(24, row), kLightMagenta);
    EXPECT_EQ(TextAttr(), kWhite);
  }
}

TEST_F(TeamSelection, EmptyEntryRedrawsTheListingAtOnce) {
  script.Line("").Line("TEAM1.DAT");
  EXPECT_EQ(RunUntilScriptEnds([&] { SelectTeamAtStart(state.team); }), ScriptRun::Finished);
  EXPECT_EQ(TeamFileName, "TEAM1.DAT");
  ASSERT_EQ(script.seen.size(), 2u);
  const ScreenModel& again = script.seen[1];
  EXPECT_EQ(RowText(again, 1), "Teams On Disk") << ScreenDump(again);
  // One file name on row 6 and a blank row 7 put the prompt on row 8. Row 9 must be empty, since
  // an empty entry gets no "does not exist" message.
  EXPECT_EQ(RowText(again, 8), kPrompt) << ScreenDump(again);
  EXPECT_EQ(RowText(again, 9), "") << ScreenDump(again);
}

// Each name is refused with the message below it; Enter brings the listing
// back, and the sysop then names a file that opens.
TEST_F(TeamSelection, NamesThatDoNotOpenAreReportedAndAskedAgain) {
  std::filesystem::create_directory("FOLDER.DAT");
  std::filesystem::create_directory("SUB");
  // This file exists and holds a team, yet it is refused because the name typed for it contains a
  // directory.
  WriteTeamFile("SUB/T.DAT", {MakePlayer("Di Drive")}, "Sub Club");
  WriteTeamFile("LOCKED.DAT", {MakePlayer("Ed Edge")}, "Locked Club");
  // Read permission alone is not enough for the prompt. The case needs a user bound by file
  // permissions; root would pass the check on a POSIX system.
  std::filesystem::permissions("LOCKED.DAT", std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
  // TEAM1 shows that no .DAT is added to a name typed without it.
  for (const std::string typed :
       {"NOPE.DAT", "TEAM1", "FOLDER.DAT", "SUB/T.DAT", "LOCKED.DAT"}) {
    SCOPED_TRACE(typed);
    ScriptedConsole console;
    // Three reads, three screens: the name at the prompt, Enter at the message, and a good name at
    // the new listing. The last one lets SelectTeamAtStart return.
    console.Line(typed).Line("").Line("team1.dat");
    StartNewRun();
    EXPECT_EQ(RunUntilScriptEnds([&] { SelectTeamAtStart(state.team); }), ScriptRun::Finished);
    EXPECT_EQ(TeamFileName, "team1.dat");
    ASSERT_EQ(console.seen.size(), 3u);
    const ScreenModel& refused = console.seen[1];
    // Looked up rather than fixed, because the listing also holds LOCKED.DAT and its length sets
    // the prompt's row.
    const int row = PromptRow(refused);
    EXPECT_EQ(RowText(refused, row), kPrompt + " " + typed) << ScreenDump(refused);
    EXPECT_EQ(RowText(refused, row + 1), kNoSuchFile) << ScreenDump(refused);
    EXPECT_EQ(AttrAt(refused, 1, row + 1), kWhite);
    const ScreenModel& again = console.seen[2];
    EXPECT_EQ(RowText(again, 1), "Teams On Disk") << ScreenDump(again);
    EXPECT_EQ(RowText(again, PromptRow(again)), kPrompt) << ScreenDump(again);
    EXPECT_EQ(RowText(again, PromptRow(again) + 1), "") << ScreenDump(again);
  }
}
