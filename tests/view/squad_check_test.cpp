/*
 * Runs the squad check against a scripted console and compares the screen with a transcript built
 * from the title and the blocks of the rules expected to fail. Tests start from a squad that just
 * meets every rule, or from an empty one, so that a single change should bring out a single block.
 * The transcript can outgrow the screen, so expected rows are worked out with the console's
 * scrolling. Keys matter as much as text: the check waits once after each block, and a script with
 * too few keys or one left over reveals a wrong number of waits.
 */
#include "view/squad_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/team/team_file.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {


// The leading empty row puts the title on screen row 2 and its underline on row 3, where the
// colour checks look.
const Rows kTitle = {"", "Team DATA File Has Errors!", "--------------------------", ""};

// The lines each broken rule adds, in the order the rules are tested.
const std::vector<Rows> kBlocks = {
    {"Errors in Team : Less than 2 Opening Batsman", "",
     "You have an inadequate number of opening batsman in your team",
     "Please update, and make sure you have at least two players in", "the Opener Position", ""},
    {"Errors in Team : Less than 2 Top Order Batsman", "",
     "You have an inadequate number of top order batsman in your team",
     "Please update, and make sure you have at least two players in", "the Top Position", ""},
    {"Errors in Team : Less than 4 Mid Order Batsman", "",
     "You have an inadequate number of mid order batsman in your team",
     "Please update, and make sure you have at least four players in", "the Mid Position", ""},
    {"Errors in Team : Less than 3 Tail End Batsman", "",
     "You have an inadequate number of tail end batsman in your team",
     "Please update, and make sure you have at least three players in", "the Tail Position", ""},
    {"Errors in Team : Less than 5 Bowlers in Total!", "",
     "You have less than 5 bowlers in your Team Squad.",
     "Please modify your team with the [U]pdate utility to include at",
     "least 5 players that can bowl.", "", "Press ANY key to continue", ""},
    {"Errors in Team : No Wicket Keeper!", "", "No Wicket Keeper in your Team Squad.",
     "Please modify your team with the [U]pdate utility to include at",
     "least 1 player that is a Wicket Keeper.", "", "Press ANY key to continue"},
};

// Screen row of transcript line `line` (1-based) once `written` lines are out
// and the cursor sits on the next one, scrolled as the console scrolls.
int RowOf(int line, int written) { return line - std::max(0, written + 1 - kScreenHeight); }

// The screen once the transcript is out, scrolled as the console scrolls.
::testing::AssertionResult ShowsTranscript(const ScreenModel& screen, const Rows& transcript) {
  const int written = static_cast<int>(transcript.size());
  // The cursor's own line needs a row too. All six blocks make 4 + 4 * 6 + 8 + 7 = 43 lines, so 43
  // + 1 - 25 = 19 scroll off and 24 remain above the cursor.
  const int scrolled = std::max(0, written + 1 - kScreenHeight);
  return ScreenReads(screen, Rows(transcript.begin() + scrolled, transcript.end()));
}

class SquadCheckTest : public GameDirTest {
 protected:
  // Slots 1-11 balanced; slots 12-16 stay all zero.
  void BalancedSquad() {
    // Slots count from 1, so slot 0 is left alone. The :: picks the free function, which this
    // method's name would otherwise hide.
    int i = 1;
    for (const TeamRecord& player : ::BalancedSquad()) Squad[i++] = player;
  }
};

TEST_F(SquadCheckTest, BalancedSquadShowsOnlyTheTitleAndWaitsForNothing) {
  BalancedSquad();
  // No key is scripted, so any wait would end the run as AskedForMore.
  EXPECT_EQ(RunUntilScriptEnds([&] { CheckSquadComposition(Squad); }), ScriptRun::Finished);
  EXPECT_TRUE(ShowsTranscript(CurrentScreen(), kTitle));
  EXPECT_TRUE(RowColours(CurrentScreen(), 2, {kGreen, kYellow}));
  // The title and its underline are 26 characters long, so column 26 checks that the colour lasts
  // to their end.
  EXPECT_EQ(AttrAt(26, 2), kGreen);
  EXPECT_EQ(AttrAt(26, 3), kYellow);
  EXPECT_EQ(TextAttr(), kWhite);
}

TEST_F(SquadCheckTest, EmptySquadBreaksAllSixRulesOneBelowTheOther) {
  // One key for each of the six waits. The first four blocks wait as well, though their text asks
  // for no key.
  script.Keys("abcdef");
  EXPECT_EQ(RunUntilScriptEnds([&] { CheckSquadComposition(Squad); }), ScriptRun::Finished);
  ASSERT_EQ(script.seen.size(), 6u);

  // Each wait comes after its own block, with every earlier line still there.
  Rows transcript = kTitle;
  for (std::size_t b = 0; b < kBlocks.size(); ++b) {
    const int titleLine = static_cast<int>(transcript.size()) + 1;
    transcript.insert(transcript.end(), kBlocks[b].begin(), kBlocks[b].end());
    SCOPED_TRACE("block " + std::to_string(b + 1));
    const ScreenModel& screen = script.seen[b];
    EXPECT_TRUE(ShowsTranscript(screen, transcript));
    const int written = static_cast<int>(transcript.size());
    EXPECT_EQ(AttrAt(screen, 1, RowOf(titleLine, written)), kRed + kBlink);
    EXPECT_EQ(AttrAt(screen, 1, RowOf(titleLine + 2, written)), kWhite);
    // Only the last two blocks have a "Press ANY key" line, six below their heading.
    if (b >= 4) {
      EXPECT_EQ(AttrAt(screen, 1, RowOf(titleLine + 6, written)), kLightRed);
    }
  }
  // The sixth key must add nothing to the screen.
  EXPECT_TRUE(ShowsTranscript(CurrentScreen(), transcript));
}

// Each case makes one small change to the balanced squad and names the one block it should cause,
// counted from 1 as in kBlocks. Roles must match exactly, in case and in trailing blanks. The last
// two cases break a rule in slots 1-11 and mend it from a spare slot, which shows that spare slots
// count.
TEST_F(SquadCheckTest, EachRuleReportsItsOwnBoundary) {
  const struct {
    const char* what;
    std::function<void()> change;
    int block;  // 0 = no block
  } cases[] = {
      {"two tail enders", [&] { Squad[11].BattingRole = "Mid"; }, 4},
      {"one opener", [&] { Squad[1].BattingRole = "Top"; }, 1},
      {"opener in lower case", [&] { Squad[1].BattingRole = "opener"; }, 1},
      {"Opener and a blank", [&] { Squad[2].BattingRole = "Opener "; }, 1},
      {"one top order", [&] { Squad[3].BattingRole = "Tail"; }, 2},
      {"three middle order", [&] { Squad[5].BattingRole = "Tail"; }, 3},
      {"a bowler turned keeper", [&] { Squad[9].Style = 3; }, 5},
      {"a bowler with style 5", [&] { Squad[9].Style = 5; }, 5},
      {"an all rounder turned batsman", [&] { Squad[7].Style = 1; }, 5},
      {"no keeper", [&] { Squad[4].Style = 1; }, 6},
      {"a spare slot makes the fifth bowler", [&] {
         Squad[9].Style = 1;
         Squad[16].Style = 4;
       }, 0},
      {"a keeper in a spare slot", [&] {
         Squad[4].Style = 1;
         Squad[13].Style = 3;
       }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the spare slots, which BalancedSquad does not write; a style set in slot 16 by one
    // case would otherwise still count in the next.
    StartNewRun();
    BalancedSquad();
    c.change();
    ScriptedConsole console;
    console.Key('x');
    // The result may be dropped: an unexpected second block would use up the script, but its text
    // would already be in the transcript compared below.
    RunUntilScriptEnds([&] { CheckSquadComposition(Squad); });
    Rows transcript = kTitle;
    if (c.block)
      transcript.insert(transcript.end(), kBlocks[c.block - 1].begin(), kBlocks[c.block - 1].end());
    EXPECT_TRUE(ShowsTranscript(CurrentScreen(), transcript));
    // The single key is used up only if a block waited for it.
    EXPECT_EQ(console.Finished(), c.block != 0);
  }
}

// Slots 1 and 2 give up the only openers within the squad size of 12, and slots 13 to 16 supply
// four beyond it. A count that stopped at 12 would find none, show the first block and wait for a
// key that isn't there.
TEST_F(SquadCheckTest, CountsSlotsPastTheSquadSize) {
  BalancedSquad();
  for (int i = 1; i <= 2; ++i) Squad[i].BattingRole = "Top";
  Squad[1].SquadSize = 12;
  SquadCount = 12;
  for (int i = 13; i <= 16; ++i) Squad[i] = MakePlayer("Leftover", 1, "Opener");
  EXPECT_EQ(RunUntilScriptEnds([&] { CheckSquadComposition(Squad); }), ScriptRun::Finished);
  EXPECT_TRUE(ShowsTranscript(CurrentScreen(), kTitle));
}

}  // namespace
