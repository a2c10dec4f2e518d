/*
 * Runs the command that adds an empty player slot against real team files, with a script supplying
 * the keys and keeping the screens. A test writes a team, loads it, runs the command and reads the
 * file back, comparing records or raw bytes. The file name has to be set before the load, and the
 * key queued before the command runs, because the command waits for it before it writes. The
 * loaded team lives in the fixture's state, so it carries over from one load to the next within a
 * test.
 */
#include "create/add_player_slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/team/team_file.h"
#include "create_test_support.h"
#include "support/game_dir.h"
#include "support/player_builder.h"
#include "support/screen_checks.h"

namespace {

class AddPlayerSlotTest : public GameDirTest {
 protected:
  // A team of `records` players, each with figures, squad size `squadSize`.
  void WriteTeam(const char* name, int records, int squadSize, std::string_view club) {
    // Records and squad size are separate, so a file can hold spare records past its active squad.
    std::vector<TeamRecord> team;
    for (int i = 1; i <= records; ++i) {
      TeamRecord r =
          WithBatting(MakePlayer(std::string(club) + " player " + std::to_string(i), 2, "Mid"),
                      {.runs = 100.0 * i, .catches = static_cast<std::int16_t>(i)});
      r.Manager = "SOMEONE";
      team.push_back(r);
    }
    WriteTeamFile(name, team, club, squadSize);
  }

  // As the main menu does before each command.
  void LoadAndAdd(const char* name) {
    TeamFileName = name;
    LoadTeam(state.team, files);
    // This key answers the wait after the message; without it the run would end asking for more,
    // before the write.
    script.Key(' ');
    EXPECT_EQ(RunUntilScriptEnds([&] { AddPlayerSlot(state); }), ScriptRun::Finished);
  }

  void ExpectRows(const std::vector<std::string>& rows) {
    EXPECT_TRUE(ScreenReads(script.seen.back(), rows));
    EXPECT_TRUE(RowColours(script.seen.back(), 2, {kGreen, kYellow}));
  }
};

TEST_F(AddPlayerSlotTest, GrowsTwelveToSixteenThenRefusesLeavingTheFileAlone) {
  WriteTeam("TEAM1.DAT", 12, 12, "Lions");
  const Bytes original = ReadBytes("TEAM1.DAT");

  LoadAndAdd("TEAM1.DAT");
  ExpectRows({"", "Adding New Player Slot", "----------------------", "", "New Player Slot added",
              "", "Now use the Update utility to personalise the new player"});
  std::vector<TeamRecord> file = ReadTeamFile("TEAM1.DAT");
  ASSERT_EQ(file.size(), 13u);
  EXPECT_EQ(file[0].SquadSize, 13);
  EXPECT_TRUE(SameRecord(file[12], MakePlayer("[Empty Slot]")));
  // Records 1 to 12 are as they were, but for the squad size.
  const Bytes grown = ReadBytes("TEAM1.DAT");
  // The comparison starts at byte 4 to pass over the squad size, which went from 12 to 13, and
  // ends where the original did, so the appended record is not part of it.
  EXPECT_TRUE(std::equal(original.begin() + 4, original.end(), grown.begin() + 4));

  // Each pass reloads the file the last one left, so the squad grows 13 to 14, 14 to 15 and 15 to
  // 16.
  for (int size = 14; size <= 16; ++size) {
    LoadAndAdd("TEAM1.DAT");
    file = ReadTeamFile("TEAM1.DAT");
    ASSERT_EQ(file.size(), static_cast<std::size_t>(size));
    EXPECT_EQ(file[0].SquadSize, size);
    EXPECT_EQ(file.back().PlayerName, "[Empty Slot]");
  }

  const Bytes full = ReadBytes("TEAM1.DAT");
  LoadAndAdd("TEAM1.DAT");
  ExpectRows({"", "Adding New Player Slot", "----------------------", "",
              "Can't add any more players", "",
              "The squad already has the maximum of 16 players active within it",
              "If you wish to add another player you will have to write over one",
              "of the existing players"});
  EXPECT_EQ(ReadBytes("TEAM1.DAT"), full);
}

TEST_F(AddPlayerSlotTest, MessageAndKeyWaitComeBeforeTheWrite) {
  WriteTeam("TEAM1.DAT", 12, 12, "Lions");
  const Bytes original = ReadBytes("TEAM1.DAT");
  TeamFileName = "TEAM1.DAT";
  // No key is queued this time, which freezes the command between its message and its write.
  LoadTeam(state.team, files);
  EXPECT_EQ(RunUntilScriptEnds([&] { AddPlayerSlot(state); }), ScriptRun::AskedForMore);  // stops at the key wait
  EXPECT_EQ(RowText(5), "New Player Slot added");
  EXPECT_EQ(ReadBytes("TEAM1.DAT"), original);
}

TEST_F(AddPlayerSlotTest, RecordsPastTheSquadKeepTheirPlaceAndTheFileItsLength) {
  WriteTeam("TEAM1.DAT", 16, 12, "Lions");
  const std::vector<TeamRecord> before = ReadTeamFile("TEAM1.DAT");
  // The new slot is the 13th, which the file already has as a spare record, so that record is
  // overwritten and nothing is appended.
  LoadAndAdd("TEAM1.DAT");
  EXPECT_EQ(ReadBytes("TEAM1.DAT").size(), 16 * kTeamRecordSize);
  const std::vector<TeamRecord> after = ReadTeamFile("TEAM1.DAT");
  ASSERT_EQ(after.size(), 16u);
  EXPECT_EQ(after[0].SquadSize, 13);
  EXPECT_TRUE(SameRecord(after[12], MakePlayer("[Empty Slot]")));
  for (std::size_t i = 13; i < 16; ++i)
    EXPECT_TRUE(SameRecord(after[i], before[i])) << "record " << i + 1;
}

TEST_F(AddPlayerSlotTest, NewSlotIsBlankEvenAfterALargerTeamWasLoaded) {
  WriteTeam("BIG.DAT", 16, 16, "Giants");
  TeamFileName = "BIG.DAT";
  // Loading sixteen Giants first fills slot 13 in memory. The Lions have twelve players, so a slot
  // that was not blanked would be saved with the Giants' 13th player in it.
  LoadTeam(state.team, files);
  WriteTeam("TEAM1.DAT", 12, 12, "Lions");
  LoadAndAdd("TEAM1.DAT");
  const std::vector<TeamRecord> file = ReadTeamFile("TEAM1.DAT");
  ASSERT_EQ(file.size(), 13u);
  EXPECT_TRUE(SameRecord(file[12], MakePlayer("[Empty Slot]")));
}

TEST_F(AddPlayerSlotTest, FileThatIsNotATeamIsLeftAlone) {
  WriteText("NOTES.TXT", "not a team\r\n");
  LoadAndAdd("NOTES.TXT");
  EXPECT_EQ(RowText(script.seen.back(), 2), "Not a team file - nothing to change");
  EXPECT_EQ(ReadText("NOTES.TXT"), "not a team\r\n");
}

}  // namespace

// A team of no slots gets its first one in record 1, which also holds the
// team: the player's fields are blanked, the team's and the board's kept.
TEST_F(AddPlayerSlotTest, HeaderOnlyTeamGetsSlotOneAndKeepsItsTeamFields) {
  // Style, role, runs, high score and catches all differ from a blank slot's, so a player field
  // that was kept would show in the checks below.
  TeamRecord header = WithBatting(MakePlayer("Leftover Name", 3, "Tail"),
                                  {.runs = 512, .highScore = 77, .catches = 9});
  header = WithTeamHistory(header, {.won = 7, .battedFirst = 4, .battedSecond = 5});
  header.Season = "2001/02";
  header.TeamBestBatTextA = "Best innings";
  header.PartnerValueA = 123;
  header.Manager = "SOMEONE";
  header.MessageFile = "HEADER.MSG";
  header.NeverDelete = 'Y';
  WriteHeaderOnlyTeam("HEADER.DAT", {header, MakePlayer("Beyond", 2)}, "Header Club");
  const std::vector<TeamRecord> before = ReadTeamFile("HEADER.DAT");

  LoadAndAdd("HEADER.DAT");

  EXPECT_EQ(RowText(script.seen.back(), 5), "New Player Slot added");
  const std::vector<TeamRecord> after = ReadTeamFile("HEADER.DAT");
  ASSERT_EQ(after.size(), 2u);
  // The first slot goes into record 1, so the spare record after it must neither move nor change.
  EXPECT_TRUE(SameRecord(after[1], before[1]));
  const TeamRecord& slot = after[0];
  EXPECT_EQ(slot.SquadSize, 1);
  EXPECT_EQ(slot.PlayerName, "[Empty Slot]");
  EXPECT_EQ(slot.Style, 1);
  EXPECT_EQ(slot.BattingRole, "Opener");
  EXPECT_EQ(slot.TotalRuns.Value(), 0.0);
  EXPECT_EQ(slot.HighScore.Value(), 0.0);
  EXPECT_EQ(slot.Catches, 0);
  // Every team-wide and board field, byte for byte.
  const struct {
    std::size_t from, to;
  } kTeamFields[] = {{265, 556}, {592, 598}, {634, 1026}, {1032, 1034}, {1049, 1190}};
  // The ranges exclude their upper end: the first covers offsets 265 to 555 and the last stops at
  // the end of the record. Bytes between the ranges are not compared here.
  for (const auto& f : kTeamFields)
    for (std::size_t at = f.from; at < f.to; ++at)
      ASSERT_EQ(RecordBytes(slot)[at], RecordBytes(before[0])[at]) << "offset " << at;
}
