// A team file with fewer records than its SquadSize (the game or a crash
// can leave one): every save fills the records it lacks with zero records,
// as the load left those slots, never with the players of the team loaded
// before it.
#include "fault_fixture.h"
#include "shell/main_menu.h"

namespace {

constexpr const char* kShortFile = "SHORT.DAT";

using ShortTeamTest = GameDirTest;

TEST_F(ShortTeamTest, EverySaveWritesZeroRecordsForTheRecordsTheFileLacks) {
  const struct {
    char key;
    std::size_t records;  // the command's own rule for the records it writes
  } commands[] = {{'B', 12}, {'R', 12}, {'F', 12}, {'U', 16}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.key);
    LayGameFiles();
    std::vector<TeamRecord> players = AlphaPlayers();
    for (TeamRecord& p : players) p.PlayerName = "Short " + p.PlayerName.String().substr(6);
    players.resize(8);
    WriteTeamFile(kShortFile, players, "Short CC", 12);
    StartNewRun();
    StartAtMainMenu(state);
    LoadTeam(state.team, files);  // Alpha's sixteen players in memory, as an L from it leaves them
    TeamFileName = kShortFile;
    script.Key(c.key);
    if (c.key == 'U')
      script.Line("q");  // U asks for a line, the others for a key
    else
      script.Key('Q');
    RunUntilScriptEnds([&] { MainMenuLoop(state); });

    const Bytes file = ReadBytes(kShortFile);
    ASSERT_EQ(file.size(), c.records * kTeamRecordSize);
    EXPECT_EQ(ReadTeamFile(kShortFile)[7].PlayerName.View(), "Short 8");
    EXPECT_EQ(Bytes(file.begin() + 8 * kTeamRecordSize, file.end()),
              Bytes((c.records - 8) * kTeamRecordSize, 0));
  }
}

}  // namespace
