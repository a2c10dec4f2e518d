/*
 * Drives the settings screen with scripted input, then checks the screens it drew, the values left
 * in BbsConfig and the championship file on disk. A test queues its input first, runs
 * EditBoardSettings, and reads script.seen afterwards. That list gains one screen per key or line
 * read, taken while the input was awaited, so index 0 is the opening menu and index n the screen
 * after n inputs. Adding an input early in a script shifts the later indexes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "admin/board_settings.h"
#include "admin/championship_file.h"
#include "console/console.h"
#include "core/team/config.h"
#include "core/files/runtime_error.h"
#include "core/files/settled_text.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace {

class BoardSettings : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    // Set after the base set-up, so nothing it does can replace the values the menu rows are
    // compared with.
    BbsConfig.BbsName = "Long Room BBS";
    BbsConfig.MaxGamesPerDay = 1;
    BbsConfig.GracePeriod = 10;
  }
  ScriptRun Run() { return RunUntilScriptEnds([&] { EditBoardSettings(state); }); }
};

TEST_F(BoardSettings, MenuRowsAndColours) {
  // Lower case must quit just as the Q in the other tests does.
  script.Key('q');
  ASSERT_EQ(Run(), ScriptRun::Finished);
  const ScreenModel& menu = script.seen.at(0);
  const Rows rows = {"Setup BBS Configuration",
                        "-----------------------",
                        "",
                        "[1] Name of your BBS  : Long Room BBS",
                        "[2] Max games per day : 1",
                        "[3] Grace period      : 10",
                        "[4] Toggle game length options",
                        "",
                        "[R] Reset the game",
                        "",
                        "[Q] Quit",
                        ""};
  EXPECT_TRUE(RowsRead(menu, 1, rows));
  // The third row is empty, so its colour is left open.
  EXPECT_TRUE(RowColours(menu, 1, {kGreen, kYellow, kAnyColour, kWhite}));
  EXPECT_FALSE(std::filesystem::exists("CONFIG.PVL"));
  EXPECT_FALSE(std::filesystem::exists("SYSTEM.PVL"));
}

TEST_F(BoardSettings, KeysOneToThreeChangeTheValuesInMemoryOnly) {
  script.Key('1').Line("");
  // Text that is not a number is refused and asked for again, but a negative number is taken.
  script.Key('2').Line("abc").Line("-3");
  // Blanks are refused like abc. A leading $ makes the digits hexadecimal and the words after them
  // are ignored, so the entry gives 16.
  script.Key('3').Line("  ").Line("$10 days");
  script.Key('Q');
  ASSERT_EQ(Run(), ScriptRun::Finished);
  EXPECT_EQ(BbsConfig.BbsName, "");
  EXPECT_EQ(BbsConfig.MaxGamesPerDay, -3);
  EXPECT_EQ(BbsConfig.GracePeriod, 16);
  // The invalid entry brought the prompt back on a cleared row 12.
  EXPECT_EQ(RowText(script.seen.at(3), 12), "Set maximum games allowed per day for players");
  EXPECT_EQ(RowText(script.seen.at(4), 12), "Set maximum games allowed per day for players");
  EXPECT_EQ(RowText(script.seen.at(4), 13), "");
  // Screen 2 is the menu after the empty name was accepted: the label stays, with nothing behind
  // it.
  EXPECT_EQ(RowText(script.seen.at(2), 4), "[1] Name of your BBS  :");
  EXPECT_EQ(RowText(script.seen.at(1), 12), "Enter BBS Name :");
  EXPECT_FALSE(std::filesystem::exists("CONFIG.PVL"));
}

TEST_F(BoardSettings, NormalToChampionshipCreatesTheFile) {
  // 4 opens the length screen, T switches the mode, the space answers the wait after the message,
  // x is refused and 30 taken; D then returns to the menu and Q leaves it.
  script.Keys("4T").Key(' ').Line("x").Line("30").Key('D').Key('Q');
  ASSERT_EQ(Run(), ScriptRun::Finished);
  // The length comes first, then the end day: current day 0 plus 30.
  EXPECT_EQ(ReadText("SYSTEM.PVL"), "30\r\n30\r\n");

  const ScreenModel& normal = script.seen.at(1);
  EXPECT_EQ(RowText(normal, 1), "Game Length Options");
  EXPECT_EQ(RowText(normal, 2), "-------------------");
  EXPECT_EQ(RowText(normal, 4), "Game mode : Normal");
  // Column 13 is where the mode begins, after the twelve characters of "Game mode : ".
  EXPECT_EQ(AttrAt(normal, 13, 4), kLightRed);
  EXPECT_EQ(RowText(normal, 6), "In normal game mode, the game will run continously with");
  EXPECT_EQ(RowText(normal, 9), "[T] Toggle mode");
  EXPECT_EQ(RowText(normal, 11), "[D] Done");
  EXPECT_EQ(RowText(script.seen.at(2), 13), "Game now set to championship mode");
  // The invalid length is read again on the next row, without the prompt.
  EXPECT_EQ(RowText(script.seen.at(4), 14), "Length (days) of championship competition : x");
  EXPECT_EQ(RowText(script.seen.at(4), 15), "");

  const ScreenModel& championship = script.seen.at(5);
  EXPECT_EQ(RowText(championship, 4), "Game mode : Championship      Length : 30 Days");
  EXPECT_EQ(AttrAt(championship, 13, 4), kLightRed);
  // Column 31 is the L of "Length" and column 40 the first digit of the number, so label and value
  // are checked for separate colours.
  EXPECT_EQ(AttrAt(championship, 31, 4), kWhite);
  EXPECT_EQ(AttrAt(championship, 40, 4), kLightRed);
  EXPECT_EQ(RowText(championship, 6),
            "After the set amount days, the team with the highest amount");
  EXPECT_EQ(RowText(championship, 9), "battle for points to begin");
  EXPECT_EQ(RowText(championship, 12), "[C] Change championship length");
  EXPECT_EQ(RowText(championship, 14), "[D] Done");
  // D went back to the settings menu.
  EXPECT_EQ(RowText(script.seen.at(6), 1), "Setup BBS Configuration");
}

TEST_F(BoardSettings, ToggleInChampionshipModeDeletesTheFile) {
  WriteText("SYSTEM.PVL", "30\r\n67\r\n");
  // Switching to normal mode leads back to the settings menu after the wait, unlike the switch to
  // championship, so a second 4 is needed to see the length screen again.
  script.Keys("4T").Key(' ').Keys("4D").Key('Q');
  ASSERT_EQ(Run(), ScriptRun::Finished);
  EXPECT_FALSE(std::filesystem::exists("SYSTEM.PVL"));
  EXPECT_EQ(RowText(script.seen.at(2), 16), "Game now set to normal mode");
  EXPECT_EQ(RowText(script.seen.at(4), 4), "Game mode : Normal");
}

// Keys in, SYSTEM.PVL out ("" for no file); the end day counts from the
// current day in 16 bits.
TEST_F(BoardSettings, GameLengthKeysAndTheChampionshipFileTheyLeave) {
  const struct {
    const char* name;
    // Sixteen bits, like the end day worked out from it: 32000 + 1000 = 33000 is past 32767 and
    // becomes 33000 - 65536 = -32536.
    std::int16_t currentDay;
    const char* before;  // nullptr: no SYSTEM.PVL
    const char* keys;
    const char* length;  // typed at the length prompt, if any
    // nullptr here means that the run must leave no SYSTEM.PVL.
    const char* after;
  } cases[] = {
      {"new length from the current day", 12, "30\r\n42\r\n", "4C", "45", "45\r\n57\r\n"},
      {"end day wraps", 32000, nullptr, "4T ", "1000", "1000\r\n-32536\r\n"},
      {"normal to championship", 0, nullptr, "4T ", "30", "30\r\n30\r\n"},
      {"championship to normal", 0, "30\r\n67\r\n", "4T 4D", nullptr, nullptr},
      {"done changes nothing", 5, "30\r\n67\r\n", "4D", nullptr, "30\r\n67\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left its file behind, which would start this one in the wrong
    // mode.
    std::filesystem::remove("SYSTEM.PVL");
    if (c.before) WriteText("SYSTEM.PVL", c.before);
    BbsConfig.CurrentDay = c.currentDay;
    // A new console per case, so that seen starts again at 0.
    ScriptedConsole keys;
    keys.Keys(c.keys);
    if (c.length) keys.Line(c.length);
    // Where the case's own keys already end in D, this one reaches the settings menu, which must
    // ignore it.
    keys.Key('D').Key('Q');
    EXPECT_EQ(RunUntilScriptEnds([&] { EditBoardSettings(state); }), ScriptRun::Finished);
    if (c.after) {
      EXPECT_EQ(ReadText("SYSTEM.PVL"), c.after);
    } else {
      EXPECT_FALSE(std::filesystem::exists("SYSTEM.PVL"));
    }
    // Compared as a string_view because == on two char pointers would compare addresses, not text.
    if (std::string_view(c.keys) == "4C") {
      EXPECT_EQ(RowText(keys.seen.at(2), 16), "New length (days) :");
    }
  }
}

TEST_F(BoardSettings, QOnTheGameLengthScreenOrAtTheResetQuestionLeavesTheSettingsToo) {
  script.Keys("4Q");
  EXPECT_EQ(Run(), ScriptRun::Finished);
  // The script must also be used up, which shows that the Q was read and not left over.
  EXPECT_TRUE(script.Finished());

  // The console made last takes the input, so Run now reads these keys and its screens go to
  // reset.seen.
  ScriptedConsole reset;
  // N at the question returns to the menu, which is why a second R is needed before Q can be tried
  // there.
  reset.Keys("RN").Keys("RQ");
  EXPECT_EQ(Run(), ScriptRun::Finished);
  EXPECT_TRUE(reset.Finished());
  EXPECT_EQ(RowText(reset.seen.at(1), 12),
            "A complete reset will - Remove all managers from teams");
  EXPECT_EQ(RowText(reset.seen.at(2), 1), "Setup BBS Configuration");
}

TEST_F(BoardSettings, ChampionshipFileContents) {
  // The file's presence alone selects championship mode: with nothing in it, the length reads as
  // 0.
  WriteText("SYSTEM.PVL", "");
  script.Keys("4D").Key('Q');
  ASSERT_EQ(Run(), ScriptRun::Finished);
  EXPECT_EQ(RowText(script.seen.at(1), 4), "Game mode : Championship      Length : 0 Days");

  // Unlike missing text, a word where the length belongs raises an error, and the file must be
  // left as it was.
  WriteText("SYSTEM.PVL", "thirty\r\n67\r\n");
  ScriptedConsole bad;
  bad.Key('4');
  EXPECT_EQ(CaughtError([&] { EditBoardSettings(state); }).code, 106)
      << "a SYSTEM.PVL that is not a number must end the run";
  EXPECT_EQ(ReadText("SYSTEM.PVL"), "thirty\r\n67\r\n");
}

// A SYSTEM.PVL read in the middle of a rewrite (one line of two) is read
// again until it is whole; one that stays short reads as it is.
TEST_F(BoardSettings, AChampionshipFileReadMidRewriteIsReadAgain) {
  for (const bool completed : {true, false}) {
    SCOPED_TRACE(completed ? "completed" : "stays short");
    WriteText("SYSTEM.PVL", "30\r\n");
    // The hook runs in place of the wait between two reads, so the other writer's second line can
    // arrive there without any real delay.
    SetSettlePause([completed](std::chrono::milliseconds) {
      if (completed) WriteText("SYSTEM.PVL", "30\r\n167\r\n");
    });
    const ChampionshipFile file = ReadChampionshipFile();
    // The hook outlives this test, so one that does nothing replaces it before a later read could
    // rewrite SYSTEM.PVL.
    SetSettlePause([](std::chrono::milliseconds) {});
    EXPECT_EQ(file.ChampionshipLength, 30);
    // A second line that does not come leaves the end day at 0, while the length already read is
    // kept.
    EXPECT_EQ(file.ChampionshipEndDay, completed ? 167 : 0);
  }
}

}  // namespace
