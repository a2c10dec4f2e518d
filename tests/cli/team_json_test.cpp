// Export and import: every file of whole records comes back byte for byte,
// and an import file that is not valid writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "cli/command_line.h"
#include "cli/team_json.h"
#include "cli/transfer_commands.h"
#include "core/team_file.h"
#include "support/game_dir.h"

namespace {

namespace fs = std::filesystem;

class TeamJsonTest : public GameDirTest {};

void ExpectRoundTrip(const Bytes& bytes, const std::string& what) {
  SCOPED_TRACE(what);
  const std::string text = EncodeTeamJson(bytes, "TEAM.DAT");
  const DecodedTeam decoded = DecodeTeamJson(text);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.bytes, bytes);
  // And through the command's own write, into a file that does not exist yet.
  fs::remove("TEAM.DAT");
  ASSERT_EQ(ImportTeam(text, "TEAM.DAT").status, kExitOk);
  EXPECT_EQ(ReadBytes("TEAM.DAT"), bytes);
}

TEST_F(TeamJsonTest, DemoTeamsAndFuzzCorpusComeBackByteForByte) {
  fs::create_directory("demo");
  ASSERT_EQ(std::system(("cd demo && " + std::string(DEMO_TEAMS_PATH) + " >/dev/null").c_str()), 0);
  int files = 0;
  for (const char* team : {"demo/BADGERS.DAT", "demo/WICKET.DAT", "demo/BAILS.DAT"}) {
    ExpectRoundTrip(ReadBytes(team), team);
    ++files;
  }
  for (const auto& entry : fs::directory_iterator(TEAM_CORPUS_PATH)) {
    const Bytes bytes = ReadBytes(entry.path());
    if (!HoldsTeam(bytes) || bytes.size() % kTeamRecordSize != 0) continue;
    ExpectRoundTrip(bytes, entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 6);  // the corpus is there and holds teams
}

// Bytes no field shows: they travel in "_bytes", and only there.
TEST_F(TeamJsonTest, BytesTheFieldsDoNotShowTravelInBytesKey) {
  struct Quirk {
    const char* what;
    void (*apply)(TeamRecord&);
  };
  const Quirk quirks[] = {
      {"past a text's length", [](TeamRecord& r) { r.PlayerName.bytes[20] = 'x'; }},
      {"length beyond capacity", [](TeamRecord& r) { r.BattingRole.bytes[0] = 200; }},
      {"zero exponent, other bytes set", [](TeamRecord& r) { r.HighScore.bytes = {0, 1, 2, 3, 4, 0x85}; }},
  };
  for (const Quirk& quirk : quirks) {
    SCOPED_TRACE(quirk.what);
    TeamRecord r = MakePlayer("Ada Crease");
    r.SquadSize = 1;
    const Bytes clean(RecordBytes(r), RecordBytes(r) + kTeamRecordSize);
    EXPECT_EQ(EncodeTeamJson(clean, "T.DAT").find("_bytes"), std::string::npos);
    quirk.apply(r);
    const Bytes odd(RecordBytes(r), RecordBytes(r) + kTeamRecordSize);
    ASSERT_NE(odd, clean);
    EXPECT_NE(EncodeTeamJson(odd, "T.DAT").find("_bytes"), std::string::npos);
    ExpectRoundTrip(odd, quirk.what);
  }
}

// Each fault names its record and field, and leaves the directory as it was.
TEST_F(TeamJsonTest, InvalidImportWritesNothing) {
  TeamRecord r = MakePlayer("Ada Crease");
  r.SquadSize = 2;
  const TeamRecord second = MakePlayer("Bob Bail");
  Bytes bytes(RecordBytes(r), RecordBytes(r) + kTeamRecordSize);
  bytes.insert(bytes.end(), RecordBytes(second), RecordBytes(second) + kTeamRecordSize);
  const std::string good = EncodeTeamJson(bytes, "TEAM.DAT");
  const std::string name2 = "\"PlayerName\": \"Bob Bail\"";
  struct Case {
    std::string from, to, fault;
  };
  const Case cases[] = {
      {name2 + ",", "", "record 2, field PlayerName: missing"},
      {name2, name2 + ", \"Extra\": 1", "record 2, field Extra: no such field"},
      {name2, "\"PlayerName\": \"" + std::string(26, 'x') + "\"", "record 2, field PlayerName: longer than 25"},
      {name2, "\"PlayerName\": \"Bob \xE2\x82\xAC\"", "record 2, field PlayerName: a character outside"},
      {"\"GamesPlayed\": 0", "\"GamesPlayed\": 32768", "record 1, field GamesPlayed: outside -32768..32767"},
      {"\"GamesPlayed\": 0", "\"GamesPlayed\": 1.5", "record 1, field GamesPlayed: not a whole number"},
      {"\"Style\": 1", "\"Style\": 256", "record 1, field Style: outside 0..255"},
      {"\"HighScore\": 0.0", "\"HighScore\": 1e39", "record 1, field HighScore: outside the 6-byte real"},
      {"\"SquadSize\": 2", "\"SquadSize\": 17", "record 1, field SquadSize: outside 0..16"},
      {name2, name2 + ", \"_bytes\": \"00\"", "record 2, field _bytes: not 1190 bytes of hex"},
      {"\"HighScoreNotOut\": \" \"", "\"HighScoreNotOut\": \"ab\"", "record 1, field HighScoreNotOut: not one character"},
      {"\"version\": 1", "\"version\": 2", "version is not 1"},
      {"{", "[", "not JSON"},
  };
  WriteText("TEAM.DAT", "old");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::string text = good;
    const std::size_t where = text.find(c.from);  // record 1's, or record 2's for Bob
    ASSERT_NE(where, std::string::npos);
    text.replace(where, c.from.size(), c.to);
    const ImportResult result = ImportTeam(text, "TEAM.DAT");
    EXPECT_EQ(result.status, kExitBadInput);
    EXPECT_NE(result.message.find(c.fault), std::string::npos) << result.message;
    EXPECT_EQ(ReadText("TEAM.DAT"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
}

}  // namespace
