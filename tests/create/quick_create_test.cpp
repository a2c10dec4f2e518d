/*
 * Runs QuickCreateTeam on scripted answers and checks both the screens it shows and the bytes it
 * writes. SetUp first fills the global Squad with another team's values, so anything carried over
 * into a new record shows up as a difference. Tests note step indices with QueuedSteps while
 * queuing input, then look up those screens in script.seen after the run. They cover a plain
 * creation, refused names and counts, and a run stopped before a valid slot count.
 */
#include "create/quick_create.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/team/team_file.h"
#include "create_test_support.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {

// These are rows 1 to 9, which puts the filename prompt on row 10 and the slot question on row 12.
const std::vector<std::string> kIntroduction = {
    "Quick Create",
    "------------",
    "",
    "This utility will create a new team with fresh statistics",
    "",
    "Each player record will be empty, waiting for you to input the",
    "required data you desire",
    "",
    "Enter Filename Under Which New Team Will Be Saved"};

class QuickCreateTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    // Another team in memory, in every slot.
    for (int i = 1; i <= kMaxSquad; ++i) {
      // A reference, so the assignments below change Squad itself; slots are numbered from 1,
      // while records read back from a file start at 0.
      TeamRecord& r = Squad[i];
      r = MakePlayer("Old Player", 4, "Tail");
      r.TotalRuns = 321.0;
      r.SquadSize = 16;
      r.ClubName = "Old Club";
      r.Manager = "OLD MANAGER";
      r.MessageFile = "OLDTEAM.MSG";
      r.NeverDelete = 'N';
    }
  }
};

TEST_F(QuickCreateTest, LionsWithTwelveSlotsIsWrittenByteByByte) {
  script.Line("lions").Line("12");
  const int done = QueuedSteps(script);
  script.Key(' ');
  EXPECT_EQ(RunUntilScriptEnds(QuickCreateTeam), ScriptRun::Finished);

  std::vector<std::string> rows = kIntroduction;
  rows.insert(rows.end(), {"[Max 8 Characters no extension necessary] : lions", "",
                           "How many player slots to create? [Minimum 12, Maximum 16]: 12", "",
                           "Team Creation Complete", "",
                           "Now you must load your team to enable correct work upon it"});
  const ScreenModel& screen = script.seen.at(done);
  EXPECT_TRUE(ScreenReads(screen, rows));
  EXPECT_EQ(AttrAt(screen, 1, 1), kGreen);
  EXPECT_EQ(AttrAt(screen, 1, 2), kYellow);
  // Row 14 is "Team Creation Complete": nine rows of introduction, then the fifth of the rows
  // added above.
  EXPECT_EQ(AttrAt(screen, 1, 14), kWhite);

  // Only the first record carries the team's own fields; the other eleven must equal a plain empty
  // slot.
  TeamRecord first = MakePlayer("[Empty Slot]");
  first.SquadSize = 12;
  first.ClubName = "Team One";
  first.Season = "1998";
  first.Manager = "[Vacant]";
  first.BbsTextA = "[Empty]";
  first.BbsTextB = "[Empty]";
  // The name was typed as "lions", but the message file name is stored in capitals.
  first.MessageFile = "LIONS.MSG";
  first.NeverDelete = 'Y';
  EXPECT_EQ(ReadBytes("lions.DAT").size(), 12 * kTeamRecordSize);
  const std::vector<TeamRecord> file = ReadTeamFile("lions.DAT");
  ASSERT_EQ(file.size(), 12u);
  EXPECT_TRUE(SameRecord(file[0], first));
  for (std::size_t i = 1; i < file.size(); ++i)
    EXPECT_TRUE(SameRecord(file[i], MakePlayer("[Empty Slot]"))) << "record " << i + 1;

  // Slots past the new team are left alone, and the loaded team stays current.
  EXPECT_EQ(Squad[13].PlayerName, "Old Player");
  EXPECT_EQ(TeamFileName, "");
}

TEST_F(QuickCreateTest, RefusedNameRedrawsAndRefusedCountsAreSimplyTypedAgain) {
  script.Line("CON");
  const int redrawn = QueuedSteps(script);
  // The twelve-letter name is cut to its first eight, "longbase". Then 20 is above the maximum, 11
  // below the minimum and "abc" no number, so 16 is the first count accepted.
  script.Line("longbasename").Line("20").Line("11").Line("abc").Line("16");
  const int done = QueuedSteps(script);
  script.Key(' ');
  EXPECT_EQ(RunUntilScriptEnds(QuickCreateTeam), ScriptRun::Finished);

  std::vector<std::string> rows = kIntroduction;
  rows.push_back("[Max 8 Characters no extension necessary] :");
  EXPECT_TRUE(ScreenReads(script.seen.at(redrawn), rows));

  const ScreenModel& screen = script.seen.at(done);
  // Each refused count stays on screen and the next is typed one row lower, so three refusals move
  // the completion line from row 14 to 17.
  EXPECT_EQ(RowText(screen, 12), "How many player slots to create? [Minimum 12, Maximum 16]: 20");
  EXPECT_EQ(RowText(screen, 13), "11");
  EXPECT_EQ(RowText(screen, 14), "abc");
  EXPECT_EQ(RowText(screen, 15), "16");
  EXPECT_EQ(RowText(screen, 17), "Team Creation Complete");

  EXPECT_FALSE(std::filesystem::exists("CON.DAT"));
  const std::vector<TeamRecord> file = ReadTeamFile("longbase.DAT");
  ASSERT_EQ(file.size(), 16u);
  EXPECT_EQ(file[0].SquadSize, 16);
  EXPECT_EQ(file[0].MessageFile, "LONGBASE.MSG");
  EXPECT_TRUE(SameRecord(file[15], MakePlayer("[Empty Slot]")));
}

// Stopped at the slot count, K leaves the team of that name as it was.
TEST_F(QuickCreateTest, ExistingTeamIsWholeUntilTheSlotCountIsGiven) {
  WriteTeamFile("LIONS.DAT", std::vector<TeamRecord>(14, MakePlayer("Old Player")), "Old Club");
  const Bytes old = ReadBytes("LIONS.DAT");
  // Both counts are refused, so the run ends still waiting for one, after the name of an existing
  // team was accepted.
  script.Line("lions").Line("20").Line("x");
  EXPECT_EQ(RunUntilScriptEnds(QuickCreateTeam), ScriptRun::AskedForMore);
  EXPECT_EQ(ReadBytes("LIONS.DAT"), old);

  script.Line("lions").Line("12").Key(' ');
  EXPECT_EQ(RunUntilScriptEnds(QuickCreateTeam), ScriptRun::Finished);
  // The old file held 14 records, so this size shows that none of its tail survives.
  EXPECT_EQ(ReadBytes("LIONS.DAT").size(), 12 * kTeamRecordSize);
  EXPECT_EQ(ReadTeamFile("LIONS.DAT")[0].ClubName, "Team One");
  // A single directory entry means no temporary file and no second spelling of the name is left
  // beside LIONS.DAT.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
