// Another program (the game recording a match) changes the team file while
// a command has it open: the command's save merges instead of writing back
// what it loaded, and says so; a file that has become no team, or is gone,
// is not written.
#include <functional>
#include <optional>
#include <ostream>

#include "core/files/runtime_error.h"
#include "fault_fixture.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPlayers = 12;

struct Command {
  const char* key;
  // Queues the command's keys; meanwhile runs after the command has loaded
  // the file and before it saves.
  std::function<void(ScriptedConsole&, std::function<void()> meanwhile)> keys;
  std::function<void(TeamRecord&)> gameSetsSame;  // the field the command sets, otherwise
  std::function<bool(const TeamRecord&)> sysopValue;  // the command's value is in record 1
  const char* field;
  std::size_t recordsAfterGrowth;  // the command's own rule for the records it writes
  std::size_t recordsAfterShrink;
};

const Command kCommands[] = {
    {"U",
     [](ScriptedConsole& s, auto meanwhile) {
       s.Key('U').Line("A").Then(meanwhile).Line("Sysop XI").Key(' ');
     },
     [](TeamRecord& r) { r.ClubName = "Game XI"; },
     [](const TeamRecord& r) { return r.ClubName.View() == "Sysop XI"; }, "ClubName", 16, 16},
    {"A", [](ScriptedConsole& s, auto meanwhile) { s.Key('A').Key(' ').Then(meanwhile).Key(' '); },
     [](TeamRecord& r) { r.SquadSize = 15; }, [](const TeamRecord& r) { return r.SquadSize == 13; },
     "SquadSize", 16, 13},
    {"B",
     [](ScriptedConsole& s, auto meanwhile) {
       s.Key('B').Key('2').Then(meanwhile).Line("7").Key('Q').Key(' ');
     },
     [](TeamRecord& r) { r.GamesLeftToday = 3; },
     [](const TeamRecord& r) { return r.GamesLeftToday == 7; }, "GamesLeftToday", 12, 12},
    {"R",
     [](ScriptedConsole& s, auto meanwhile) {
       s.Key('R').Key('1').Then(meanwhile).Key(' ').Key('Q').Key(' ');
     },
     [](TeamRecord& r) { r.TeamBestBatValueA = 200.0; },
     [](const TeamRecord& r) { return r.TeamBestBatValueA.Value() == 0.0; }, "TeamBestBatValueA",
     12, 12},
    {"F",
     [](ScriptedConsole& s, auto meanwhile) {
       s.Key('F').Key('B').Then(meanwhile).Line("9").Key('Q').Key(' ');
     },
     [](TeamRecord& r) { r.GamesWon = 4; }, [](const TeamRecord& r) { return r.GamesWon == 9; },
     "GamesWon", 12, 12},
};

void PrintTo(const Command& command, std::ostream* out) { *out << command.key; }

enum class Change { OtherField, SameField, Grew, Shrank, AddedPlayer, NoTeam, Deleted };


class MergeOnSaveTest : public GameDirTest, public ::testing::WithParamInterface<Command> {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    Lay();
  }

  // A twelve-player team, so A has room, and the settings; nothing loaded.
  void Lay() {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    script.pending.clear();
    script.seen.clear();
    LayGameFiles();
    std::vector<TeamRecord> players = AlphaPlayers();
    players.resize(kPlayers);
    WriteTeamFile(kAlphaFile, players, "Alpha Club");
    StartNewRun();
    StartAtMainMenu(state);
  }

  // The game's own edit of the file as it stands.
  static void GameEdits(const std::function<void(std::vector<TeamRecord>&)>& edit) {
    std::vector<TeamRecord> records = RecordsIn(ReadBytes(kAlphaFile));
    edit(records);
    WriteBytes(kAlphaFile, RecordsBytes(records));
  }

  // Runs the command through the menu; the report of a run-time error.
  std::string Run(const Command& command, std::function<void()> meanwhile) {
    command.keys(script, std::move(meanwhile));
    try {
      RunUntilScriptEnds([&] { MainMenuLoop(state); });
    } catch (const RuntimeError& error) {
      return error.what();
    }
    return "";
  }

  const ScreenModel* MergeScreen() const {
    for (const ScreenModel& screen : script.seen)
      if (RowText(screen, 2).find("was changed by another program") != std::string::npos)
        return &screen;
    return nullptr;
  }
};

TEST_P(MergeOnSaveTest, TheGamesChangesAreKeptAndTheSysopsWinWhereBothChangedOneValue) {
  const Command& command = GetParam();
  const struct {
    Change change;
    const char* what;
  } cases[] = {{Change::OtherField, "a field the command did not set"},
               {Change::SameField, "the field the command set"},
               {Change::Grew, "grew to 16 records"},
               {Change::Shrank, "shrank to 6 records"},
               {Change::AddedPlayer, "the game added player 13"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lay();
    std::vector<TeamRecord> gameExtra;
    const std::string report = Run(command, [&] {
      GameEdits([&](std::vector<TeamRecord>& records) {
        records[1].GamesPlayed = 99;  // a match recorded, in every case
        if (c.change == Change::SameField) command.gameSetsSame(records[0]);
        if (c.change == Change::Grew)
          while (records.size() < 16) records.push_back(MakePlayer("Game's own"));
        if (c.change == Change::Shrank) records.resize(6);
        if (c.change == Change::AddedPlayer) {
          records.push_back(MakePlayer("Game's new"));
          records[0].SquadSize = 13;
        }
      });
    });
    ASSERT_EQ(report, "");

    const std::vector<TeamRecord> file = RecordsIn(ReadBytes(kAlphaFile));
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(command.sysopValue(file[0]));
    EXPECT_EQ(file[1].GamesPlayed, 99);
    EXPECT_EQ(file[1].PlayerName.View(), "Alpha 2");
    const bool update = std::string_view(command.key) == "U";
    const std::size_t expected = c.change == Change::Grew     ? command.recordsAfterGrowth
                                 : c.change == Change::Shrank ? command.recordsAfterShrink
                                 : c.change == Change::AddedPlayer ? (update ? 16 : 13)
                                 : std::string_view(command.key) == "A" ? 13
                                 : std::string_view(command.key) == "U" ? 16
                                                                       : 12;
    EXPECT_EQ(file.size(), expected);
    if (c.change == Change::Shrank) {
      EXPECT_EQ(file[6].PlayerName.View(), "Alpha 7");  // only this run's now: written whole
    }
    if (c.change == Change::AddedPlayer) {
      // Only the game wrote record 13: it is kept whole, no conflict of ours.
      EXPECT_EQ(file[0].SquadSize, 13);
      EXPECT_EQ(file[12].PlayerName.View(), "Game's new");
    }
    if (c.change == Change::Grew && std::string_view(command.key) == "A") {
      // The new slot's record is one only the game wrote since the load:
      // the fresh slot the load made of it is no change of ours.
      EXPECT_EQ(file[12].PlayerName.View(), "Game's own");
      EXPECT_EQ(file[13].PlayerName.View(), "Game's own");  // past slot n: never touched
    }

    const ScreenModel* screen = MergeScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(RowText(*screen, 2),
              "ALPHA.DAT was changed by another program while you worked on it.");
    if (c.change == Change::SameField) {
      EXPECT_EQ(RowText(*screen, 4),
                "Its changes were kept except where you changed the same value:");
      EXPECT_EQ(RowText(*screen, 5), "slot 1 " + std::string(command.field));
    } else if (c.change == Change::OtherField || c.change == Change::AddedPlayer) {
      EXPECT_EQ(RowText(*screen, 4), "Its changes were kept.");
    }
    const int keyRow = RowText(*screen, 4) == "Its changes were kept." ? 6 : 7;
    EXPECT_EQ(RowText(*screen, keyRow), "Press ANY key to continue");
    EXPECT_EQ(AttrAt(*screen, 1, keyRow), kLightRed);
  }
}

TEST_P(MergeOnSaveTest, AFileThatBecameNoTeamOrWentIsNotWritten) {
  const Command& command = GetParam();
  const struct {
    Change change;
    const char* report;
  } cases[] = {{Change::NoTeam, "Runtime error 5 at write ALPHA.DAT"},
               {Change::Deleted, "Runtime error 2 at write ALPHA.DAT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    Lay();
    Bytes left;
    const std::string report = Run(command, [&] {
      if (c.change == Change::Deleted) {
        fs::remove(kAlphaFile);
        return;
      }
      GameEdits([](std::vector<TeamRecord>& records) { records[0].SquadSize = 40; });
      left = ReadBytes(kAlphaFile);
    });
    EXPECT_EQ(report, c.report);
    if (c.change == Change::Deleted) {
      EXPECT_FALSE(fs::exists(kAlphaFile));
    } else {
      EXPECT_EQ(ReadBytes(kAlphaFile), left);
    }
    EXPECT_FALSE(fs::exists(".ALPHA.DAT.journal"));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTeamSave, MergeOnSaveTest, ::testing::ValuesIn(kCommands),
                         [](const auto& param) { return std::string(param.param.key); });

// A merge leaves the derived figures of a record alone where neither side
// changed what they follow, even where they do not add up.
TEST_F(MergeOnSaveTest, DerivedFiguresNobodyChangedAreWrittenAsTheyWere) {
  GameEdits([](std::vector<TeamRecord>& records) {
    TeamRecord& r = records[0];
    r.AtBats = 10.0;
    r.NotOuts = 2.0;
    r.TotalRuns = 400.0;
    r.BattingAverage = 49.0;
    r.StrikeRate = 80.0;
    r.BallsFaced = 499.0;
    r.OversBowled = 20.0;
    r.RunsConceded = 98.0;
    r.EconomyRate = 4.9;
    r.WicketsTaken = 4.0;
    r.BowlingAverage = 24.9;
  });
  const Bytes before = ReadBytes(kAlphaFile);
  script.Key('F').Key('B').Then([] {
    GameEdits([](std::vector<TeamRecord>& records) { records[0].GamesLost = 77; });
  });
  script.Line("1").Key('Q').Key(' ');
  RunUntilScriptEnds([&] { MainMenuLoop(state); });

  ASSERT_NE(MergeScreen(), nullptr);
  const std::vector<TeamRecord> file = RecordsIn(ReadBytes(kAlphaFile));
  const std::vector<TeamRecord> old = RecordsIn(before);
  EXPECT_EQ(file[0].GamesWon, 1);
  EXPECT_EQ(file[0].GamesLost, 77);
  for (Real6 TeamRecord::*derived : {&TeamRecord::BattingAverage, &TeamRecord::BallsFaced,
                                      &TeamRecord::EconomyRate, &TeamRecord::BowlingAverage})
    EXPECT_EQ((file[0].*derived).bytes, (old[0].*derived).bytes);
}

// CONFIG.PVL at the quit: the values this run set, the others as the file
// holds them then.
TEST_F(MergeOnSaveTest, QuitWritesTheValuesThisRunSetOverWhatTheFileHoldsThen) {
  const struct {
    const char* what;
    const char* meanwhile;  // CONFIG.PVL as the game leaves it; nullptr: deleted
    const char* after;
  } cases[] = {
      {"the game's day moved on", "Fault BBS\r\n3\r\n14\r\n201\r\n 1.5000000000E+00\r\n",
       "Fault BBS\r\n7\r\n14\r\n201\r\n 1.5000000000E+00\r\n"},
      {"both set the maximum", "Fault BBS\r\n5\r\n14\r\n201\r\n 1.5000000000E+00\r\n",
       "Fault BBS\r\n7\r\n14\r\n201\r\n 1.5000000000E+00\r\n"},
      {"deleted meanwhile", nullptr, "Fault BBS\r\n7\r\n14\r\n200\r\n 1.5000000000E+00\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lay();
    script.Keys("S2").Line("7").Keys("Q").Then([&c] {
      if (c.meanwhile)
        WriteText(kConfigFileName, c.meanwhile);
      else
        fs::remove(kConfigFileName);
    });
    script.Key('Q');
    RunUntilScriptEnds([&] { MainMenuLoop(state); });
    EXPECT_EQ(ReadText(kConfigFileName), c.after);
  }
}

// The end day of a championship counts from the day the file holds then.
TEST_F(MergeOnSaveTest, GameLengthCountsFromTheFilesDayUnlessThisRunSetIt) {
  script.Keys("S4").Then([] {
    WriteText(kConfigFileName, "Fault BBS\r\n3\r\n14\r\n230\r\n 1.5000000000E+00\r\n");
  });
  script.Key('C').Line("30");
  RunUntilScriptEnds([&] { MainMenuLoop(state); });
  EXPECT_EQ(ReadText("SYSTEM.PVL"), "30\r\n260\r\n");
}

}  // namespace
