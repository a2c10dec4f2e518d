// The cases' team fixtures are written by a reader of their own, not by
// import: it must make of every fixture the bytes import makes, and refuse
// a fixture it cannot read as exactly as import would.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "cli/team_json.h"
#include "support/fixture_team.h"
#include "support/game_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TeamFixtureTest, EveryCaseFixtureGivesTheBytesImportMakesOfIt) {
  // regex_match must match the whole name, so the leading .* is needed; A.DAT.json and a.dat.json
  // both count, and other files under the cases are passed over.
  const std::regex teamFixture(R"(.*\.[Dd][Aa][Tt]\.json)");
  int fixtures = 0;
  for (const auto& entry : fs::recursive_directory_iterator(CLI_CASES_PATH)) {
    if (!std::regex_match(entry.path().filename().string(), teamFixture)) continue;
    SCOPED_TRACE(entry.path().string());
    const std::string text = ReadText(entry.path());
    const FixtureTeam fixture = TeamFromFixtureJson(text);
    // A fixture that can't be read ends the whole test here, while a difference in bytes below is
    // noted and the walk goes on to the next fixture.
    ASSERT_EQ(fixture.error, "");
    const DecodedTeam imported = DecodeTeamJson(text, TeamValues::AsIs);
    ASSERT_TRUE(imported.ok()) << imported.error;
    EXPECT_EQ(RecordsBytes(fixture.records), imported.bytes);
    ++fixtures;
  }
  // Without this a wrong or empty path would pass, as the loop would have compared nothing.
  EXPECT_GT(fixtures, 0) << "no team fixture under " << CLI_CASES_PATH;
}

TEST(TeamFixtureTest, AFixtureThatIsNoSoundTeamIsRefusedNamingItsField) {
  TeamRecord plain = MakePlayer("Ada Crease");
  TeamRecord quirky = plain;
  quirky.PlayerName.bytes[20] = 'x';  // a byte past the name: travels in "_bytes"
  const nlohmann::json base = nlohmann::json::parse(EncodeTeamJson(RecordsBytes({plain, quirky}), "A.DAT"));
  // The last case edits a field beside "_bytes", so the second record must really carry them.
  ASSERT_TRUE(base["records"][1].contains("_bytes"));
  // The unchanged team reads without error, so each refusal below comes from its case's one
  // change.
  ASSERT_EQ(TeamFromFixtureJson(base.dump()).error, "");

  const struct {
    const char* what;
    // Edits the records array in place; it counts from 0 and the messages from 1, so a change to
    // r[1] is reported as record 2.
    void (*change)(nlohmann::json& records);
    const char* error;
  } cases[] = {
      {"a misspelt field", [](nlohmann::json& r) { r[0]["Catchs"] = 1; },
       "record 1, field Catchs: no such field"},
      {"a field left out", [](nlohmann::json& r) { r[0].erase("Stumpings"); },
       "record 1, field Stumpings: missing"},
      {"a text too long", [](nlohmann::json& r) { r[0]["BattingRole"] = "Nightwatchman"; },
       "record 1, field BattingRole: longer than its field"},
      {"a whole number out of range", [](nlohmann::json& r) { r[0]["Catches"] = 40000; },
       "record 1, field Catches: not a whole number in -32768..32767"},
      {"a text outside ASCII", [](nlohmann::json& r) { r[0]["PlayerName"] = "Zoë"; },
       "record 1, field PlayerName: not ASCII"},
      {"a field edited beside _bytes", [](nlohmann::json& r) { r[1]["Catches"] = 3; },
       "record 2, field Catches: not what _bytes hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that no change carries over into the next.
    nlohmann::json changed = base;
    c.change(changed["records"]);
    const FixtureTeam fixture = TeamFromFixtureJson(changed.dump());
    EXPECT_EQ(fixture.error, c.error);
    // A refusal hands back no records at all, even when only record 2 is at fault and record 1 was
    // sound.
    EXPECT_TRUE(fixture.records.empty());
  }
}

}  // namespace
