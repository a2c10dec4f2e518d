/*
 * Feeds scripted input to EraseTeamFile over real files, then checks the screen rows, two colours
 * and the files left behind. Each test starts from two team files, one message file and
 * TeamFileName set to TEAM1.DAT. Input must be queued before RunUntilScriptEnds, which plays it.
 * The expected rows depend on a listing of exactly two names, so a third team file in the working
 * directory would move them.
 */
#include "create/erase_team_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/team/team_file.h"
#include "create_test_support.h"
#include "support/game_dir.h"

namespace {

namespace fs = std::filesystem;

class EraseTeamFileTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    WriteTeamFile("TEAM1.DAT", {MakePlayer("One")});
    WriteTeamFile("TEAM2.DAT", {MakePlayer("Two")});
    WriteText("TEAM2.MSG", "messages");
    TeamFileName = "TEAM1.DAT";
  }

  // The listing names TEAM1.DAT and TEAM2.DAT on rows 6 and 7, so the
  // prompt stands on row 9.
  void ExpectEnding(const std::vector<std::string>& rows) {
    const ScreenModel& screen = CurrentScreen();
    // Entry 0 is row 9, so a list of seven covers rows 9 to 15; rows below the list go unchecked.
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(RowText(screen, static_cast<int>(9 + i)), rows[i]) << "row " << 9 + i << "\n"
                                                                   << ScreenDump(screen);
  }
};

TEST_F(EraseTeamFileTest, EmptyNameReturnsAtOnce) {
  script.Line("");
  EXPECT_EQ(RunUntilScriptEnds([&] { EraseTeamFile(TeamFileName); }), ScriptRun::Finished);
  EXPECT_EQ(RowText(1), "Teams On Disk");
  EXPECT_EQ(RowText(9), "Name of File to Delete :");
  EXPECT_EQ(RowText(10), "");
  EXPECT_TRUE(fs::exists("TEAM1.DAT"));
  EXPECT_TRUE(fs::exists("TEAM2.DAT"));
}

TEST_F(EraseTeamFileTest, AnswerDecidesAndOnlyTheDatFileGoes) {
  const struct {
    const char* answer;
    bool deleted;
  } cases[] = {{"y", true}, {"Yes", true}, {"n", false}, {"x", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("answer '") + c.answer + "'");
    // An earlier pass may have deleted this file, so each answer gets a new one.
    WriteTeamFile("TEAM2.DAT", {MakePlayer("Two")});
    script.Line("TEAM2.DAT").Line(c.answer).Key(' ');
    EXPECT_EQ(RunUntilScriptEnds([&] { EraseTeamFile(TeamFileName); }), ScriptRun::Finished);
    EXPECT_TRUE(script.Finished());
    const std::string confirm = TrimRight(std::string("Confirm deletion Y N ") + c.answer);
    // The last rows differ in capitals, "ANY Key to Continue" against "ANY key to continue", so
    // the two endings cannot share one string.
    if (c.deleted)
      ExpectEnding({"Name of File to Delete : TEAM2.DAT", "", confirm, "",
                    "File successfully deleted", "", "Press ANY Key to Continue"});
    else
      ExpectEnding({"Name of File to Delete : TEAM2.DAT", "", confirm, "", "File NOT deleted", "",
                    "Press ANY key to continue"});
    // Column comes first: "Confirm deletion" fills columns 1 to 16 of row 11, so column 17 is the
    // blank before Y.
    EXPECT_EQ(AttrAt(17, 11), kYellow);  // " Y N "
    EXPECT_EQ(AttrAt(1, 15), kLightRed);
    EXPECT_EQ(fs::exists("TEAM2.DAT"), !c.deleted);
    EXPECT_EQ(ReadText("TEAM2.MSG"), "messages");
    EXPECT_TRUE(fs::exists("TEAM1.DAT"));
  }
}

TEST_F(EraseTeamFileTest, LoadedTeamsFileInAnyCaseIsRefused) {
  // Loaded name, typed name and name on disk differ in case here, and the refusal comes only after
  // the deletion is confirmed.
  TeamFileName = "team1.dat";
  script.Line("Team1.DAT").Line("y").Key(' ');
  EXPECT_EQ(RunUntilScriptEnds([&] { EraseTeamFile(TeamFileName); }), ScriptRun::Finished);
  ExpectEnding({"Name of File to Delete : Team1.DAT", "", "Confirm deletion Y N y", "",
                "You CAN'T delete that file, you're currently working on it!", "",
                "Press ANY key to continue"});
  EXPECT_TRUE(fs::exists("TEAM1.DAT"));
}

TEST_F(EraseTeamFileTest, NameMustBeTypedWithItsExtensionAndCannotBeAPath) {
  fs::create_directory("sub");
  // This file does exist, so its refusal is due to the path and not to absence.
  WriteTeamFile("sub/TEAM3.DAT", {MakePlayer("Three")});
  for (const char* name : {"TEAM2", "sub/TEAM3.DAT", "../TEAM2.DAT"}) {
    SCOPED_TRACE(name);
    script.Line(name);
    // Taken before the next line is queued, this is the index of the screen on which that line
    // gets typed. It counts screens already seen, so it stays right on later passes.
    const int reselect = QueuedSteps(script);
    script.Line("");  // Enter, as asked
    const int listing = QueuedSteps(script);
    script.Line("");
    EXPECT_EQ(RunUntilScriptEnds([&] { EraseTeamFile(TeamFileName); }), ScriptRun::Finished);
    const ScreenModel& asked = script.seen.at(reselect);
    EXPECT_EQ(RowText(asked, 9), "Name of File to Delete : " + std::string(name));
    EXPECT_EQ(RowText(asked, 10), "File DOES NOT Exist!!  Press ENTER to reselect");
    EXPECT_EQ(RowText(script.seen.at(listing), 9), "Name of File to Delete :");
  }
  EXPECT_TRUE(fs::exists("sub/TEAM3.DAT"));
  EXPECT_TRUE(fs::exists("TEAM2.DAT"));

  // After a refusal the same run still accepts a good name, here in lower case.
  script.Line("TEAM2").Line("").Line("team2.dat").Line("y").Key(' ');
  EXPECT_EQ(RunUntilScriptEnds([&] { EraseTeamFile(TeamFileName); }), ScriptRun::Finished);
  EXPECT_FALSE(fs::exists("TEAM2.DAT"));
}

}  // namespace
