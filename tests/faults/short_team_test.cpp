// A team file with fewer records than its SquadSize (the game or a crash
// can leave one): every save fills the records it lacks with fresh slots,
// never with the players of the team loaded before it.
#include "fault_fixture.h"
#include "shell/main_menu.h"

namespace {

constexpr const char* kShortFile = "SHORT.DAT";

using ShortTeamTest = GameDirTest;

TEST_F(ShortTeamTest, EverySaveWritesFreshSlotsForTheRecordsTheFileLacks) {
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
    ResetProgramState();
    StartAtMainMenu();
    LoadTeam();  // Alpha's sixteen players in memory, as an L from it leaves them
    TeamFileName = kShortFile;
    script.Key(c.key);
    if (c.key == 'U')
      script.Line("q");  // U asks for a line, the others for a key
    else
      script.Key('Q');
    RunUntilScriptEnds(MainMenuLoop);

    const std::vector<TeamRecord> saved = ReadTeamFile(kShortFile);
    ASSERT_EQ(saved.size(), c.records);
    EXPECT_EQ(saved[7].PlayerName.View(), "Short 8");
    for (std::size_t i = 8; i < c.records; ++i) {
      EXPECT_EQ(saved[i].PlayerName.View(), "[Empty Slot]") << i;
      EXPECT_EQ(saved[i].Catches, 0) << i;
    }
  }
}

}  // namespace
