// Export and import: every file of whole records comes back byte for byte,
// and an import file that is not valid writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/team_json.h"
#include "cli/transfer_commands.h"
#include "core/files/runtime_error.h"
#include "core/record/record_fields.h"
#include "core/team/team_file.h"
#include "support/game_dir.h"
#include "support/player_builder.h"

namespace {

namespace fs = std::filesystem;

class TeamJsonTest : public GameDirTest {};

// The import's exit status (and its message): 0 when it wrote.
int Import(std::string_view text, const std::string& name, std::string* message = nullptr,
           TeamValues values = TeamValues::Checked) {
  // Both exception types end as one int, so a case can list a command's exit status and a file
  // error's code in the same column. An exception of another type passes through and fails the
  // test.
  try {
    ImportTeam(text, name, values);
  } catch (const CommandFailure& failure) {
    if (message) *message = failure.what();
    return failure.status;
  } catch (const RuntimeError& error) {
    if (message) *message = error.what();
    return error.code;
  }
  return kExitOk;
}

// Checks decoding alone first, then the import that writes, so a failure shows which half lost a
// byte. It replaces any TEAM.DAT in the current directory.
void ExpectRoundTrip(const Bytes& bytes, const std::string& what) {
  SCOPED_TRACE(what);
  const std::string text = EncodeTeamJson(bytes, "TEAM.DAT");
  // Any file, whatever its fields hold, comes back as it was with --as-is.
  const DecodedTeam decoded = DecodeTeamJson(text, TeamValues::AsIs);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.bytes, bytes);
  // And through the command's own write, into a file that does not exist yet.
  fs::remove("TEAM.DAT");
  ASSERT_EQ(Import(text, "TEAM.DAT", nullptr, TeamValues::AsIs), kExitOk);
  EXPECT_EQ(ReadBytes("TEAM.DAT"), bytes);
}

// What print writes on standard output.
std::string Printed(const std::function<void()>& print) {
  // Text already buffered must reach the real output first, or it would land in the temporary file
  // and be taken for print's.
  std::fflush(stdout);
  const int saved = ::dup(1);
  FILE* file = std::tmpfile();
  ::dup2(::fileno(file), 1);
  // The flush has to come before the descriptor is put back: what print left in the buffer would
  // otherwise miss the file and go to the real output.
  const auto restore = [&] {
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
  };
  try {
    print();
  } catch (...) {
    // Without this, a print that throws would leave the output of later tests going into the
    // temporary file.
    restore();
    std::fclose(file);
    throw;
  }
  restore();
  std::string text;
  // Descriptor 1 was a duplicate of this file's, and duplicates share one offset, so the file
  // stands at the end of what print wrote until it is rewound.
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

// Both documents, the one of JSON values and the one written member by member.
void ExpectSamePrint(const std::vector<nlohmann::ordered_json>& values,
                     const std::vector<JsonObjectText>& texts) {
  // Both runs use the same document and the same "files" key, so a difference in the text can come
  // only from how an element was added.
  const std::string fromValues = Printed([&] {
    JsonArrayPrinter printer(JsonDocument("list"), "files");
    for (const auto& value : values) printer.Add(value);
    printer.Close();
  });
  const std::string fromTexts = Printed([&] {
    JsonArrayPrinter printer(JsonDocument("list"), "files");
    for (const auto& text : texts) printer.Add(text);
    printer.Close();
  });
  EXPECT_EQ(fromTexts, fromValues);
}

// list's and check's elements are written without JSON values: every field
// of a record, and texts that need escapes or are not ASCII, must print as
// the library prints them, and a text that is not UTF-8 fail as it fails.
TEST_F(TeamJsonTest, ObjectsWrittenMemberByMemberPrintAsTheirValuesWould) {
  std::vector<TeamRecord> records = BalancedSquad();
  // A quote, a backslash, control characters, 0x7F and two bytes that are not valid UTF-8 as they
  // stand: both ways of printing must treat each of them alike.
  records[0].ClubName = "Say \"hi\" \\ \x01\x0A\x7F\x80\xFF";
  records[0].Manager = "";
  records[1] = WithBatting(records[1], {.games = -3, .innings = 2.5, .average = 1e-7, .highScore = 1e30});
  const Bytes bytes = RecordsBytes(records);
  // The expected values come from the exporter. An ordered_json keeps its members in the order
  // they were read, which a comparison of printed text depends on.
  const nlohmann::ordered_json exported = nlohmann::ordered_json::parse(EncodeTeamJson(bytes, "T.DAT"));
  std::vector<const RecordField*> every;
  for (const RecordField& field : RecordFields()) every.push_back(&field);
  std::vector<nlohmann::ordered_json> values;
  std::vector<JsonObjectText> texts;
  for (std::size_t i = 0; i < records.size(); ++i) {
    nlohmann::ordered_json value = exported["records"][i];
    // PutRecordFields writes record fields only, so the exporter's extra key has to go before the
    // two can match. Erasing a key that is absent does nothing.
    value.erase("_bytes");
    values.push_back(value);
    PutRecordFields(texts.emplace_back(), records[i], every);
  }
  const std::vector<std::string> strings = {"plain", "say \"hi\"", "back \\ slash",
                                            "line\nbreak\ttab\x01\x1F", "\x7F",
                                            "\xC3\xA9\xE2\x98\xBA", ""};
  nlohmann::ordered_json mixed = nlohmann::ordered_json::object();
  JsonObjectText& text = texts.emplace_back();
  for (std::size_t i = 0; i < strings.size(); ++i) {
    // The string is in the key as well as the value, so the escaping of member names is compared
    // too.
    const std::string key = "key " + strings[i];
    mixed[key] = strings[i];
    text.String(key, strings[i]);
  }
  mixed["none"] = std::vector<std::string>{};
  text.Strings("none", {});
  mixed["some"] = strings;
  text.Strings("some", strings);
  mixed["yes"] = true;
  text.Bool("yes", true);
  mixed["least"] = -32768;
  text.Integer("least", -32768);
  mixed["real"] = 0.1;
  text.Value("real", 0.1);
  values.push_back(mixed);
  ExpectSamePrint(values, texts);

  // The writer has to throw as the member is added, whereas a JSON value accepts the bad byte and
  // throws only when it is dumped.
  JsonObjectText malformed;
  EXPECT_THROW(malformed.String("file", "\xFF.DAT"), nlohmann::ordered_json::type_error);
  EXPECT_THROW(nlohmann::ordered_json("\xFF.DAT").dump(), nlohmann::ordered_json::type_error);
}

TEST_F(TeamJsonTest, DemoTeamsAndFuzzCorpusComeBackByteForByte) {
  fs::create_directory("demo");
  ASSERT_EQ(std::system(("cd demo && " + std::string(DEMO_TEAMS_PATH) + " >/dev/null").c_str()), 0);
  int teams = 0;
  for (const char* team : {"demo/BADGERS.DAT", "demo/WICKET.DAT", "demo/BAILS.DAT"}) {
    ExpectRoundTrip(ReadBytes(team), team);
    ++teams;
  }
  for (const auto& entry : fs::directory_iterator(TEAM_CORPUS_PATH)) {
    const Bytes bytes = ReadBytes(entry.path());
    if (!HoldsTeam(bytes) || bytes.size() % kTeamRecordSize != 0) continue;
    ExpectRoundTrip(bytes, entry.path().filename().string());
    ++teams;
  }
  // The three demo teams count as well, so more than 6 means at least four from the corpus.
  EXPECT_GT(teams, 6);  // the corpus is there and holds teams
}

// Bytes no field shows: they travel in "_bytes", and only there.
TEST_F(TeamJsonTest, BytesTheFieldsDoNotShowTravelInBytesKey) {
  struct Quirk {
    const char* what;
    void (*apply)(TeamRecord&);
  };
  // "Ada Crease" has 10 characters, so byte 20 of PlayerName lies beyond the text. The first byte
  // of BattingRole is its length, and 200 is more than the field can hold. The first byte of
  // HighScore is the exponent: 0 there makes the number zero whatever the other five bytes are, so
  // the number alone could not bring them back.
  const Quirk quirks[] = {
      {"past a text's length", [](TeamRecord& r) { r.PlayerName.bytes[20] = 'x'; }},
      {"length beyond capacity", [](TeamRecord& r) { r.BattingRole.bytes[0] = 200; }},
      {"zero exponent, other bytes set", [](TeamRecord& r) { r.HighScore.bytes = {0, 1, 2, 3, 4, 0x85}; }},
  };
  for (const Quirk& quirk : quirks) {
    SCOPED_TRACE(quirk.what);
    TeamRecord r = MakePlayer("Ada Crease");
    r.SquadSize = 1;
    const Bytes clean = RecordsBytes({r});
    // Shows that the plain record needs no "_bytes", so its presence below is due to the quirk
    // alone.
    EXPECT_EQ(EncodeTeamJson(clean, "T.DAT").find("_bytes"), std::string::npos);
    quirk.apply(r);
    const Bytes odd = RecordsBytes({r});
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
  const Bytes bytes = RecordsBytes({r, second});
  const std::string good = EncodeTeamJson(bytes, "TEAM.DAT");
  // Bob's name occurs in record 2 only, so replacing this member, or repeating it with another
  // behind it, edits that record.
  const std::string name2 = "\"PlayerName\": \"Bob Bail\"";
  struct Case {
    std::string from, to, fault;
  };
  // Several values stand one step past a limit: 26 characters for 25, 32768 for 32767, 256 for
  // 255, 17 for 16. Style 9 fits its byte and so gets as far as the check for 1 to 4. The last
  // case changes only the first brace, which then no longer pairs with the closing one.
  const Case cases[] = {
      {name2 + ",", "", "record 2, field PlayerName: missing"},
      {name2, name2 + ", \"Extra\": 1", "record 2, field Extra: no such field"},
      {name2, "\"PlayerName\": \"" + std::string(26, 'x') + "\"", "record 2, field PlayerName: longer than 25"},
      {name2, "\"PlayerName\": \"Bob \xE2\x82\xAC\"", "record 2, field PlayerName: a character outside"},
      {"\"GamesPlayed\": 0", "\"GamesPlayed\": 32768", "record 1, field GamesPlayed: outside -32768..32767"},
      {"\"GamesPlayed\": 0", "\"GamesPlayed\": 1.5", "record 1, field GamesPlayed: not a whole number"},
      {"\"Style\": 1", "\"Style\": 256", "record 1, field Style: outside 0..255"},
      {"\"Style\": 1", "\"Style\": 9", "record 1, field Style: 9 is not 1 to 4"},
      {"\"BattingRole\": \"Opener\"", "\"BattingRole\": \"Slogger\"",
       "record 1, field BattingRole: \"Slogger\" is not Opener, Top, Mid or Tail"},
      {"\"format\": \"stumpshire-team\"", "\"format\": \"stumpmaint-list\"",
       "not an export document (it is the output of list)"},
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
    // If the export's wording changed, the case would import an unedited document; this stops the
    // test instead.
    ASSERT_NE(where, std::string::npos);
    text.replace(where, c.from.size(), c.to);
    std::string message;
    EXPECT_EQ(Import(text, "TEAM.DAT", &message), kExitBadInput);
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    EXPECT_EQ(ReadText("TEAM.DAT"), "old");
    // The one entry is TEAM.DAT itself, so a temporary file left behind by a refused import would
    // make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
}

// A style or role no other input path stores is refused only where the
// squad holds a player: an empty slot, or a record past SquadSize, is as
// the game left it; --as-is takes any.
TEST_F(TeamJsonTest, PlayerValuesAreCheckedInTheSquadsOccupiedSlotsOnly) {
  TeamRecord first = MakePlayer("Ada Crease");
  TeamRecord odd = MakePlayer("Bob Bail");
  odd.Style = 9;
  odd.BattingRole = "Slogger";
  TeamRecord empty = odd;
  empty.PlayerName = std::string(kEmptySlotName);
  struct Case {
    const char* what;
    int squadSize;
    TeamRecord second;
    TeamValues values;
    int status;
  };
  const Case cases[] = {
      {"an occupied slot", 2, odd, TeamValues::Checked, kExitBadInput},
      {"a record past the squad", 1, odd, TeamValues::Checked, kExitOk},
      {"an empty slot", 2, empty, TeamValues::Checked, kExitOk},
      {"an occupied slot, as is", 2, odd, TeamValues::AsIs, kExitOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    first.SquadSize = static_cast<std::int16_t>(c.squadSize);
    const Bytes bytes = RecordsBytes({first, c.second});
    // With no file to begin with, its existence afterwards tells whether the import wrote.
    fs::remove("TEAM.DAT");
    std::string message;
    EXPECT_EQ(Import(EncodeTeamJson(bytes, "TEAM.DAT"), "TEAM.DAT", &message, c.values), c.status)
        << message;
    EXPECT_EQ(fs::exists("TEAM.DAT"), c.status == kExitOk);
    if (c.status == kExitBadInput) {
      // The role is wrong as well, but the message names only the first fault found, which is
      // Style.
      EXPECT_EQ(message, "record 2, field Style: 9 is not 1 to 4");
    }
  }
}

// Import writes team files only, never through or beside a name that is
// not an ordinary file, and never more records than a team holds.
TEST_F(TeamJsonTest, ImportWritesOnlyTeamFilesOfAtMostSixteenRecords) {
  TeamRecord r = MakePlayer("Ada Crease");
  r.SquadSize = 1;
  const Bytes one = RecordsBytes({r});
  const std::string good = EncodeTeamJson(one, "TEAM.DAT");
  fs::create_directory("Dir.dat");
  WriteText("target", "kept");
  fs::create_symlink("target", "LINK.DAT");
  // Opening a pipe for writing normally waits for a reader, and there is none here, so the refusal
  // has to come before such an open.
  ASSERT_EQ(::mkfifo("Pipe.DAT", 0644), 0);
  struct Case {
    const char* name;
    int status;
  };
  // The names answered with kExitUsage fail by their form: another extension, none, or a directory
  // in front. link.dat, DIR.DAT and pipe.dat exist only in other letter case and are refused all
  // the same, so an existing entry is found whatever its case.
  for (const Case c : {Case{"CONFIG.PVL", kExitUsage}, Case{"NOTES.TXT", kExitUsage},
                       Case{"X", kExitUsage}, Case{"DAT", kExitUsage}, Case{"a/B.DAT", kExitUsage},
                       Case{"link.dat", kErrorAccessDenied}, Case{"LINK.DAT", kErrorAccessDenied},
                       Case{"DIR.DAT", kErrorAccessDenied}, Case{"pipe.dat", kErrorAccessDenied},
                       Case{"team.dat", kExitOk}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Import(good, c.name), c.status);
  }
  EXPECT_EQ(ReadText("target"), "kept");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
  // Besides the four entries made above only team.dat is there, in the case it was asked for: no
  // refused name left a file.
  EXPECT_EQ(names, (std::set<std::string>{"Dir.dat", "LINK.DAT", "Pipe.DAT", "target", "team.dat"}));

  Bytes seventeen;
  for (int i = 0; i < 17; ++i) seventeen.insert(seventeen.end(), one.begin(), one.end());
  std::string message;
  EXPECT_EQ(Import(EncodeTeamJson(seventeen, "TEAM.DAT"), "team.dat", &message), kExitBadInput);
  EXPECT_NE(message.find("17 records"), std::string::npos) << message;
  EXPECT_EQ(ReadBytes("team.dat"), one);
}

}  // namespace
