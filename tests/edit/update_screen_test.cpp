#include "edit/update_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "core/team/team_file.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {

// The two trailing spaces count where the waiting prompt is checked, but are cut off where it is
// compared as row text.
constexpr std::string_view kChoicePrompt =
    "Enter Player Number/Record To Change, or press Q to quit  ";

// Twelve players who between them meet every rule of squad make-up except
// the keeper's: the balanced squad with its keeper an all rounder, and a
// twelfth batsman.
std::vector<TeamRecord> TwelvePlayers() {
  std::vector<TeamRecord> players = BalancedSquad();
  // Index 3 is player 4, the squad's only keeper. As an all rounder he leaves the team without one
  // until a test gives somebody style 3.
  players[3].Style = 4;
  players.push_back(MakePlayer("Player 12", 1, "Mid"));
  return players;
}

class UpdateScreenTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    TeamFileName = "lions.dat";
  }
  void WriteTeam(std::vector<TeamRecord> players, int squadSize = 0) {
    players[0].Season = "1994/95";
    WriteTeamFile("LIONS.DAT", players, "Lions CC", squadSize);
  }
  ScriptRun Update() { return RunUntilScriptEnds([&] { UpdateTeamScreen(state); }); }
  // The first screen taken after the given step that shows the list.
  const ScreenModel& ListAfter(std::size_t step) {
    for (std::size_t i = step + 1; i < script.seen.size(); ++i)
      if (RowText(script.seen[i], 2) == "Statistics") return script.seen[i];
    return CurrentScreen();
  }
};

TEST_F(UpdateScreenTest, ListsTheSquadUnderTheClubAndSeason) {
  std::vector<TeamRecord> players = TwelvePlayers();
  players[1].PlayerName = "Bartholomew Fitzwilliam-S";  // 25: no name pad
  players[2].Style = 3;
  WriteTeam(players);
  script.Line("");
  EXPECT_EQ(Update(), ScriptRun::AskedForMore);

  const ScreenModel& list = script.seen.at(0);
  // Entry i is screen row i + 1: slot n stands on row 6 + n, so twelve players end on row 18 and
  // the prompt falls on row 20. A name is padded to 25 columns, which leaves no gap before the
  // style of player 2.
  const std::vector<std::string> expected = {
      "",
      "Statistics",
      "----------",
      "",
      "[A] Name of Club: Lions CC",
      "[B] Year/Season : 1994/95",
      " 1   Player 1                 Batsman",
      " 2   Bartholomew Fitzwilliam-SBatsman",
      " 3   Player 3                 W-Keeper",
      " 4   Player 4                 All Rounder",
      " 5   Player 5                 Batsman",
      " 6   Player 6                 Batsman",
      " 7   Player 7                 All Rounder",
      " 8   Player 8                 All Rounder",
      " 9   Player 9                 Bowler",
      "10   Player 10                Bowler",
      "11   Player 11                Bowler",
      "12   Player 12                Batsman",
      "",
      std::string(kChoicePrompt.substr(0, kChoicePrompt.size() - 2)),
  };
  EXPECT_TRUE(ScreenReads(list, expected));
  EXPECT_TRUE(PromptWaits(list, 20, kChoicePrompt));
  EXPECT_TRUE(RowColours(list, 2, {kGreen, kYellow, kAnyColour, kAnyColour, kAnyColour, kWhite}));
}

TEST_F(UpdateScreenTest, SlotBeyondTheSquadIsEditedAndSavedAsAllSixteenRecords) {
  WriteTeam(TwelvePlayers());
  script.Line("14").Key('A').Line("Basil D'Oliveira").Key('Q');
  EXPECT_EQ(RunUntilScriptEnds([&] { UpdateTeamScreen(state); }), ScriptRun::AskedForMore);

  // The load read twelve records: slot 14 is all zero, as at start.
  EXPECT_EQ(RowText(script.seen.at(1), 6).substr(0, 20), "[A] Player 14 Name :");
  EXPECT_EQ(RowText(script.seen.at(1), 6).find("Empty"), std::string::npos);
  const std::vector<TeamRecord> saved = ReadTeamFile("LIONS.DAT");
  ASSERT_EQ(saved.size(), 16u);
  const Bytes file = ReadBytes("LIONS.DAT");
  EXPECT_EQ(file.size(), 16u * kTeamRecordSize);
  EXPECT_EQ(saved[13].PlayerName.View(), "Basil D'Oliveira");
  // Past the file's end the slots nobody changed are zero records.
  for (std::size_t i : {12u, 14u, 15u})
    EXPECT_EQ(Bytes(file.begin() + i * kTeamRecordSize, file.begin() + (i + 1) * kTeamRecordSize),
              Bytes(kTeamRecordSize, 0))
        << i;
  EXPECT_EQ(saved[11].PlayerName.View(), "Player 12");
  EXPECT_EQ(saved[0].SquadSize, 12);
  // The list still ends at the squad size.
  EXPECT_EQ(RowText(ListAfter(3), 19), "");
}

TEST_F(UpdateScreenTest, ChoiceKeepsItsFirstTwoCharacters) {
  WriteTeam(TwelvePlayers());
  script.Line("123").Key('Q');
  EXPECT_EQ(RunUntilScriptEnds([&] { UpdateTeamScreen(state); }), ScriptRun::AskedForMore);
  EXPECT_EQ(RowText(script.seen.at(1), 6).substr(0, 30), "[A] Player 12 Name : Player 12");
}

// Anything that names no slot and no command still saves and redraws.
TEST_F(UpdateScreenTest, UnknownChoiceOnlySavesAndRedraws) {
  for (std::string_view choice : {"quit", "", "01", " 1", "17", "0", "C"}) {
    SCOPED_TRACE("choice '" + std::string(choice) + "'");
    WriteTeam(TwelvePlayers());
    const Bytes before = ReadBytes("LIONS.DAT");
    script.seen.clear();
    script.Line(choice);
    EXPECT_EQ(RunUntilScriptEnds([&] { UpdateTeamScreen(state); }), ScriptRun::AskedForMore)
        << "the screen was left";
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(RowText(2), "Statistics") << ScreenDump(CurrentScreen());
    const Bytes after = ReadBytes("LIONS.DAT");
    ASSERT_EQ(after.size(), 16u * kTeamRecordSize);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  }
}

TEST_F(UpdateScreenTest, ClubNameAndSeasonAreShownNextPassAndSaved) {
  struct Case {
    std::string_view choice;
    std::string_view prompt;
    int row;
    std::string_view label;
    std::function<std::string(const TeamRecord&)> field;
  };
  const std::vector<Case> cases = {
      {"A", "New Club name: ", 5, "[A] Name of Club: ",
       [](const TeamRecord& r) { return r.ClubName.String(); }},
      {"b", "New Year/Season is: ", 6, "[B] Year/Season : ",
       [](const TeamRecord& r) { return r.Season.String(); }},
  };
  const std::string typed = "Royal Tunbridge Wells Wanderers Cricket Club";
  const std::string kept = typed.substr(0, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice));
    WriteTeam(TwelvePlayers());
    script.seen.clear();
    script.Line(c.choice).Line(typed);
    EXPECT_EQ(RunUntilScriptEnds([&] { UpdateTeamScreen(state); }), ScriptRun::AskedForMore);
    EXPECT_TRUE(PromptWaits(script.seen.at(1), 24, c.prompt));
    EXPECT_EQ(RowText(c.row), std::string(c.label) + kept) << ScreenDump(CurrentScreen());
    EXPECT_EQ(c.field(ReadTeamFile("LIONS.DAT").at(0)), kept);
  }
}

// A short file's missing slot is all zero, whatever the element held: no
// other team's player is listed or saved in it.
TEST_F(UpdateScreenTest, ShortFileListsAndSavesZeroSlotsForTheRecordsItLacks) {
  std::vector<TeamRecord> players = TwelvePlayers();
  players.pop_back();
  WriteTeam(players, 12);
  Squad[12] = MakePlayer("Left Over", 2);
  script.Line("");
  EXPECT_EQ(RunUntilScriptEnds([&] { UpdateTeamScreen(state); }), ScriptRun::AskedForMore);
  EXPECT_EQ(RowText(script.seen.at(0), 18), "12");
  const Bytes file = ReadBytes("LIONS.DAT");
  ASSERT_EQ(file.size(), 16u * kTeamRecordSize);
  EXPECT_EQ(Bytes(file.begin() + 11 * kTeamRecordSize, file.end()),
            Bytes(5 * kTeamRecordSize, 0));
}

// The check counts all sixteen slots as memory holds them: a keeper the
// sysop makes of slot 15, past the squad size, makes up for the squad's
// missing one. The file's own keeper in record 14 was never loaded and
// counts nowhere, though the save keeps it on disk.
TEST_F(UpdateScreenTest, LeavingChecksAllSixteenSlots) {
  for (bool sysopsKeeper : {true, false}) {
    SCOPED_TRACE(sysopsKeeper ? "keeper made in slot 15" : "keeper only in the file's record 14");
    StartNewRun();
    TeamFileName = "lions.dat";
    std::vector<TeamRecord> players = TwelvePlayers();
    players.push_back(MakePlayer("Player 13", 1, "Mid"));
    players.push_back(MakePlayer("Alan Knott", 3, "Top"));
    WriteTeam(players, 12);
    script.seen.clear();
    if (sysopsKeeper) script.Line("15").Key('C').Line("3").Key('Q');
    script.Line("q");
    const ScriptRun run = Update();
    EXPECT_EQ(RowText(2), "Team DATA File Has Errors!") << ScreenDump(CurrentScreen());
    const std::vector<TeamRecord> saved = ReadTeamFile("LIONS.DAT");
    ASSERT_EQ(saved.size(), 16u);
    EXPECT_EQ(saved[13].PlayerName.View(), "Alan Knott");
    EXPECT_EQ(saved[13].Style, 3);
    EXPECT_EQ(saved[14].Style, sysopsKeeper ? 3 : 0);
    if (sysopsKeeper) {
      EXPECT_EQ(run, ScriptRun::Finished) << ScreenDump(CurrentScreen());
      EXPECT_EQ(RowText(5), "");
    } else {
      EXPECT_EQ(run, ScriptRun::AskedForMore) << "no key wait for the missing keeper";
      EXPECT_EQ(RowText(5), "Errors in Team : No Wicket Keeper!");
      EXPECT_EQ(AttrAt(1, 5), kRed | kBlink);
    }
  }
}

// A team of no slots lists no rows but can still have any slot filled in.
TEST_F(UpdateScreenTest, HeaderOnlyTeamListsNoRowsAndEditsAnySlot) {
  std::vector<TeamRecord> records = {MakePlayer("Header"), MakePlayer("Beyond", 2)};
  records[0].Season = "1994/95";
  WriteHeaderOnlyTeam("LIONS.DAT", records, "Lions CC");
  script.Line("1").Key('A').Line("First Player").Key('Q').Line("Q");
  RunUntilScriptEnds([&] { UpdateTeamScreen(state); });

  const ScreenModel& list = script.seen.at(0);
  EXPECT_EQ(RowText(list, 5), "[A] Name of Club: Lions CC") << ScreenDump(list);
  EXPECT_EQ(RowText(list, 6), "[B] Year/Season : 1994/95");
  EXPECT_EQ(RowText(list, 7), "");
  EXPECT_EQ(RowText(list, 8), std::string(kChoicePrompt.substr(0, kChoicePrompt.size() - 2)));
  const std::vector<TeamRecord> saved = ReadTeamFile("LIONS.DAT");
  ASSERT_EQ(saved.size(), 16u);
  EXPECT_EQ(saved[0].PlayerName.View(), "First Player");
  EXPECT_EQ(saved[0].SquadSize, 0);
  EXPECT_EQ(saved[0].ClubName.View(), "Lions CC");
  // Slots past the squad that nobody changed keep the file's own record 2;
  // past the file's end they are zero records.
  EXPECT_EQ(saved[1].PlayerName.View(), "Beyond");
  EXPECT_EQ(saved[1].Style, 2);
  EXPECT_EQ(saved[2].PlayerName.View(), "");
  EXPECT_EQ(saved[2].Style, 0);
}

TEST_F(UpdateScreenTest, NonTeamFileIsNeitherListedNorWritten) {
  WriteText("LIONS.DAT", "not a team");
  // The one key answers the wait after the message; the screen then returns without asking for a
  // choice.
  script.Key(' ');
  EXPECT_EQ(Update(), ScriptRun::Finished);
  EXPECT_EQ(RowText(script.seen.at(0), 2), "Not a team file - nothing to change");
  EXPECT_EQ(ReadText("LIONS.DAT"), "not a team");
}

}  // namespace
