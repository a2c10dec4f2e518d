// What the three team-record screens have in common: Q is their only way out
// and always writes back SquadCount records, and none of them touches a file
// that is not a team.
#include <algorithm>
#include <string>

#include "records/freshen_statistics.h"
#include "records/reset_team_records.h"
#include "records/team_bbs_info.h"
#include "records_fixture.h"

namespace {

const struct {
  const char* name;
  void (*screen)(ScreenState&);
} kScreens[] = {
    {"team BBS information", EditTeamBbsInfo},
    {"reset team records", ResetTeamRecords},
    {"freshen team statistics", FreshenTeamStatistics},
};

class LeavingTest : public RecordsTest {};

// The update screen leaves 16 records behind a 12-slot team; these screens
// write back the 12 slots, as they were loaded.
TEST_F(LeavingTest, QuitWritesBackExactlyTheSquadAsLoaded) {
  for (const auto& s : kScreens) {
    SCOPED_TRACE(s.name);
    LoadFixture(NumberedPlayers(16), 12);
    const Bytes before = ReadBytes(kTeamFile);
    script.Key('x').Key(kKeyUp).Key('Q');
    Run([&] { s.screen(state); });
    EXPECT_EQ(ScreenDump(Seen(1)), ScreenDump(Seen(0)));  // keys with no command
    EXPECT_EQ(ScreenDump(Seen(2)), ScreenDump(Seen(0)));
    const Bytes after = ReadBytes(kTeamFile);
    ASSERT_EQ(after.size(), 12 * kTeamRecordSize);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin()));
    script.seen.clear();
  }
}

// A team of no slots is still one record on disk, never an empty file.
TEST_F(LeavingTest, HeaderOnlyTeamIsWrittenBackAsItsOneRecord) {
  for (const auto& s : kScreens) {
    SCOPED_TRACE(s.name);
    WriteHeaderOnlyTeam(kTeamFile, NumberedPlayers(3), "Header Club");
    const Bytes before = ReadBytes(kTeamFile);
    TeamFileName = kTeamFile;
    LoadTeam(state.team, files);
    ASSERT_TRUE(TeamLoaded(state.team));
    script.Key('Q');
    Run([&] { s.screen(state); });
    EXPECT_EQ(ReadBytes(kTeamFile), Bytes(before.begin(), before.begin() + kTeamRecordSize));
    script.seen.clear();
  }
  // B is how a sysop keeps such a team through a complete reset.
  TeamFileName = kTeamFile;
  LoadTeam(state.team, files);
  script.Key('4').Line("y").Key('Q');
  Run([&] { EditTeamBbsInfo(state); });
  const std::vector<TeamRecord> saved = ReadTeamFile(kTeamFile);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].NeverDelete, 'Y');
  EXPECT_EQ(saved[0].SquadSize, 0);
}

TEST_F(LeavingTest, NonTeamFileIsRefusedAndLeftAlone) {
  const std::string config = "Test Board\r\n3\r\n7\r\n1\r\n0\r\n";
  WriteText("CONFIG.PVL", config);
  TeamFileName = "CONFIG.PVL";
  LoadTeam(state.team, files);
  ASSERT_FALSE(TeamLoaded(state.team));
  for (const auto& s : kScreens) {
    SCOPED_TRACE(s.name);
    script.Key(' ');
    Run([&] { s.screen(state); });
    EXPECT_EQ(RowText(Seen(0), 2), "Not a team file - nothing to change") << ScreenDump(Seen(0));
    EXPECT_EQ(ReadText("CONFIG.PVL"), config);
    script.seen.clear();
  }
}

}  // namespace
