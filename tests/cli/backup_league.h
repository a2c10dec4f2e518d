// The league the backup's and the restore's tests reset: a team that goes
// and one that stays, each with its message file, a state file, SYSTEM.PVL
// and CONFIG.PVL; each case in a fresh directory of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "faults/fault_fixture.h"
#include "support/game_dir.h"

inline std::vector<TeamRecord> LeagueTeam(char neverDelete, std::string_view messageFile) {
  std::vector<TeamRecord> team = AlphaPlayers();
  team.resize(12);
  team[0].NeverDelete = neverDelete;
  team[0].MessageFile = messageFile;
  team[0].Manager = "SOMEBODY";
  return team;
}

inline void LayBackupLeague() {
  WriteTeamFile("LIONS.DAT", LeagueTeam('N', "LIONS.MSG"), "Lions");
  WriteTeamFile("TIGERS.DAT", LeagueTeam('Y', "TIGERS.MSG"), "Tigers");
  for (const char* name : {"LIONS.MSG", "TIGERS.MSG", "CHAMP.PVL"})
    WriteText(name, std::string("messages of ") + name);
  WriteText("SYSTEM.PVL", "30\r\n67\r\n");
  WriteText("CONFIG.PVL", "Reset BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
}

class LeagueTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    Fresh("game");
  }
  // A fresh league in a directory of that name, as the current one.
  void Fresh(const std::string& name) {
    namespace fs = std::filesystem;
    fs::current_path(dir);
    fs::remove_all(name);
    fs::create_directory(name);
    fs::current_path(name);
    Lay();
  }
  virtual void Lay() { LayBackupLeague(); }
};
