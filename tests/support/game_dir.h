// Test fixture: a fresh, empty game directory as the current directory, a
// scripted console, and a fresh run: its memory of the files and the
// screens' state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_console.h"
#include "core/record/team_record.h"
#include "screens/screen_state.h"

class GameDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // What a new run of the program starts from: no memory of the files, no
  // team loaded, the settings unread.
  void StartNewRun();

  std::filesystem::path dir;
  std::filesystem::path previousDir;
  ScriptedConsole script;
  FilesMemory files;
  ScreenState state{files, {}, {}};
  // The screens' names for the parts of the state.
  SquadArray& Squad = state.team.Squad;
  int& SquadCount = state.team.SquadCount;
  std::string& TeamFileName = state.team.TeamFileName;
  BbsConfigValues& BbsConfig = state.BbsConfig;
};

using Bytes = std::vector<std::uint8_t>;

// Whole-file helpers relative to the current directory.
Bytes ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

// A record built field by field for fixtures: BlankPlayerRecord's values with
// the given name, style and role.
TeamRecord MakePlayer(std::string_view name, std::uint8_t style = 1,
                      std::string_view role = "Opener");
// Eleven players "Player 1" to "Player 11" who meet exactly the minimum of
// every rule of squad make-up: two openers, two top order (the second the
// keeper), four middle order, three tail enders, and three bowlers with two
// all rounders for the five who bowl.
std::vector<TeamRecord> BalancedSquad();
// The records one after another, as a team file holds them, and back (whole
// records only).
Bytes RecordsBytes(const std::vector<TeamRecord>& records);
std::vector<TeamRecord> RecordsIn(const Bytes& bytes);
// Writes the records as they are, one after another.
void WriteRecords(const std::filesystem::path& path, const std::vector<TeamRecord>& records);
// Writes the records as a team file; record 1 gets SquadSize = squadSize (or
// the record count when 0) and the club name.
void WriteTeamFile(const std::filesystem::path& path, std::vector<TeamRecord> records,
                   std::string_view clubName = "Test Club", int squadSize = 0);
// A team of no slots yet: record 1 says SquadSize 0 and carries the team's
// own fields; any further records follow it as they are.
void WriteHeaderOnlyTeam(const std::filesystem::path& path, std::vector<TeamRecord> records,
                         std::string_view clubName = "Test Club");
// The records of a team file, whole ones only.
std::vector<TeamRecord> ReadTeamFile(const std::filesystem::path& path);

// What became of a screen run on the script: it returned, or it asked for
// more input than the script held.
enum class ScriptRun { Finished, AskedForMore };
inline void PrintTo(ScriptRun run, std::ostream* os) {
  *os << (run == ScriptRun::Finished ? "Finished" : "AskedForMore");
}

// Runs a screen until it returns or the script runs out.
template <typename F>
ScriptRun RunUntilScriptEnds(F&& screen) {
  try {
    screen();
  } catch (const ScriptExhausted&) {
    return ScriptRun::AskedForMore;
  }
  return ScriptRun::Finished;
}
