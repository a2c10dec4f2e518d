/*
 * Checks how the five lines of CONFIG.PVL are read, given defaults, saved and reconciled with
 * rewrites the game makes meanwhile. The file tests load into the shared BbsConfig, change some
 * values, save, and compare the text on disk; SaveConfig's result goes back into BbsConfig. The
 * race tests slip a rewrite in during the save, either from the settle pause or at a numbered
 * system call, and expect this run's values laid over the game's newer ones. IsWholeText,
 * FormatExponentReal and MergeConfig are also tested alone, without a file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "core/team/config.h"
#include "core/files/fault_points.h"
#include "core/files/runtime_error.h"
#include "core/files/settled_text.h"
#include "support/call_points.h"
#include "support/game_dir.h"

namespace {

using ConfigTest = GameDirTest;

// The fifth line is a plain 0 here; only a save puts it in exponent form.
constexpr const char* kCreated = "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n";

TEST_F(ConfigTest, MissingFileIsCreatedWithTheDefaults) {
  BbsConfig = LoadConfig(files);
  EXPECT_EQ(ReadText("CONFIG.PVL"), kCreated);
  EXPECT_EQ(BbsConfig.BbsName, "Your BBS Name");
  EXPECT_EQ(BbsConfig.MaxGamesPerDay, 1);
  EXPECT_EQ(BbsConfig.GracePeriod, 10);
  EXPECT_EQ(BbsConfig.CurrentDay, 0);
  EXPECT_EQ(BbsConfig.CarriedValue.Value(), 0.0);
}

TEST_F(ConfigTest, QuitWritesTheFifthLineInExponentForm) {
  BbsConfig = LoadConfig(files);
  BbsConfig = SaveConfig(BbsConfig, files);
  EXPECT_EQ(ReadText("CONFIG.PVL"), "Your BBS Name\r\n1\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
}

TEST_F(ConfigTest, SavedValuesReadBackUnchanged) {
  // The carried value is never set by the test: 2.5 must come through the save from the file,
  // changed only in its form.
  WriteText("CONFIG.PVL", "Old\r\n1\r\n2\r\n3\r\n2.5\r\n");
  BbsConfig = LoadConfig(files);
  BbsConfig.BbsName = "The Long Room BBS";
  BbsConfig.MaxGamesPerDay = 3;
  BbsConfig.GracePeriod = -5;
  BbsConfig.CurrentDay = 412;
  BbsConfig = SaveConfig(BbsConfig, files);
  EXPECT_EQ(ReadText("CONFIG.PVL"),
            "The Long Room BBS\r\n3\r\n-5\r\n412\r\n 2.5000000000E+00\r\n");

  // Empties the values in memory, so that what is checked next can only have come from the file.
  BbsConfig = BbsConfigValues{};
  BbsConfig = LoadConfig(files);
  EXPECT_EQ(BbsConfig.BbsName, "The Long Room BBS");
  EXPECT_EQ(BbsConfig.MaxGamesPerDay, 3);
  EXPECT_EQ(BbsConfig.GracePeriod, -5);
  EXPECT_EQ(BbsConfig.CurrentDay, 412);
  EXPECT_EQ(BbsConfig.CarriedValue.Value(), 2.5);
}

TEST_F(ConfigTest, ReadingIsTolerantOfLayout) {
  const std::string longName(255, 'N');
  // Numbers are split at any blank or line end, and those not there read as 0. An empty file gives
  // the default name but zero numbers, unlike a missing one. $10 is hex for 16, and 65537 keeps
  // its low 16 bits, 1. A name stops at 255 characters and the rest of its line is read as
  // numbers, hence 4 and 5 in the last case.
  const struct {
    const char* what;
    std::string text;
    std::string name;
    int maxGames, grace, day;
    double carried;
  } cases[] = {
      {"five lines", "Board\r\n3\r\n7\r\n42\r\n2.5\r\n", "Board", 3, 7, 42, 2.5},
      {"four numbers on one line", "Board\r\n3 7 42 2.5\r\n", "Board", 3, 7, 42, 2.5},
      {"LF line ends and tabs", "Board\n\t3\n7\t42\n\n 2.5\n", "Board", 3, 7, 42, 2.5},
      {"no line end at the end", "Board\r\n3\r\n7\r\n42\r\n2.5", "Board", 3, 7, 42, 2.5},
      {"empty file", "", "Your BBS Name", 0, 0, 0, 0},
      {"ends before the numbers", "Board\r\n5\r\n", "Board", 5, 0, 0, 0},
      {"empty name line", "\r\n1\r\n2\r\n3\r\n4\r\n", "", 1, 2, 3, 4},
      {"trailing empty line", "Board\r\n3\r\n7\r\n42\r\n2.5\r\n\r\n", "Board", 3, 7, 42, 2.5},
      {"second group ignored", "Board\r\n3\r\n7\r\n42\r\n2.5\r\nOther\r\n9\r\n9\r\n9\r\nx\r\n",
       "Board", 3, 7, 42, 2.5},
      {"Ctrl-Z ends the file", "Board\r\n3\x1A\r\nnot a number\r\n", "Board", 3, 0, 0, 0},
      {"hex, sign and low 16 bits", "Board\r\n$10\r\n65537\r\n-3\r\n-1E2\r\n", "Board", 16, 1, -3,
       -100},
      {"name over 255 characters", longName + "4 5\r\n6\r\n0.25\r\n", longName, 4, 5, 6, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BbsConfig = BbsConfigValues{};
    WriteText("CONFIG.PVL", c.text);
    BbsConfig = LoadConfig(files);
    EXPECT_EQ(BbsConfig.BbsName, c.name);
    EXPECT_EQ(BbsConfig.MaxGamesPerDay, c.maxGames);
    EXPECT_EQ(BbsConfig.GracePeriod, c.grace);
    EXPECT_EQ(BbsConfig.CurrentDay, c.day);
    EXPECT_EQ(BbsConfig.CarriedValue.Value(), c.carried);
    // Loading must not rewrite a file that exists, not even an empty one.
    EXPECT_EQ(ReadText("CONFIG.PVL"), c.text);
  }
}

TEST_F(ConfigTest, NonNumberIsRuntimeError106AndLeavesTheFile) {
  // Letters, a second decimal point and an integer too large all fail. In the last text the name
  // takes 255 of the 300 characters, and the 45 left over are read as the first number.
  const std::string texts[] = {
      "Board\r\nabc\r\n10\r\n0\r\n0\r\n",
      "Board\r\n1\r\n10\r\n0\r\n1.2.3\r\n",
      "Board\r\n1\r\n99999999999\r\n0\r\n0\r\n",
      std::string(300, 'N') + "\r\n1\r\n10\r\n0\r\n0\r\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    WriteText("CONFIG.PVL", text);
    try {
      BbsConfig = LoadConfig(files);
      // Unlike FAIL, this doesn't leave the test, so the remaining texts are still tried.
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, 106);
    }
    EXPECT_EQ(ReadText("CONFIG.PVL"), text);
  }
}

// The game's rewrite of CONFIG.PVL, past the seam: cut to nothing, then
// the whole text.
void GameRewrites(const std::string& text) {
  // Without O_CREAT the file must already be there. A failed ASSERT leaves only this helper, and
  // the calling test goes on.
  const int fd = ::open("CONFIG.PVL", O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

std::string GameText(int day) {
  return "Game BBS\r\n3\r\n14\r\n" + std::to_string(day) + "\r\n 0.0000000000E+00\r\n";
}

TEST(SettledText, WholeIsEveryLineThereAndEnded) {
  struct Case {
    const char* text;
    int lines;
    bool whole;
  };
  // A last line without its end isn't whole, as a 4 there could be the start of 42. A lone CR is
  // end enough, and Ctrl-Z ends the text, so lines after it don't count.
  const Case cases[] = {
      {"", 5, false},          {"A\r\n1\r\n2\r\n3\r\n", 5, false},
      {"A\r\n1\r\n2\r\n3\r\n4", 5, false}, {"A\r\n1\r\n2\r\n3\r\n4\r\n", 5, true},
      {"A\n1\n2\n3\n4\n\x1A", 5, true},   {"A\r\n1\r\n2\r\n3\x1A\r\n4\r\n", 5, false},
      {"7\r\n", 2, false},     {"7\r\n12\r\n", 2, true},
      {"7\r\n12\r", 2, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWholeText(c.text, c.lines), c.whole) << c.text;
}

// A text read empty, mid-rewrite, is read again until the game's rewrite
// is done, and only one that stays empty is taken as the empty file reads.
TEST_F(ConfigTest, ASaveNeverWritesBackATextReadMidRewrite) {
  // A rewrite done by the 40th pause is still picked up; one at the 41st comes too late.
  for (const int wholeAfter : {1, 3, 40, 41}) {
    SCOPED_TRACE("whole after pauses: " + std::to_string(wholeAfter));
    WriteText("CONFIG.PVL", GameText(147));
    BbsConfig = LoadConfig(files);
    BbsConfig.MaxGamesPerDay = 5;
    GameRewrites("");
    int pauses = 0;
    std::chrono::milliseconds waited{0};
    // Adds up the pauses instead of sleeping, so the test runs at once and can still check the
    // total wait.
    SetSettlePause([&](std::chrono::milliseconds pause) {
      waited += pause;
      if (++pauses == wholeAfter) GameRewrites(GameText(148));
    });
    BbsConfig = SaveConfig(BbsConfig, files);
    // The earlier callback holds references to pauses and waited, so it must be replaced before
    // they go out of scope.
    SetSettlePause([](std::chrono::milliseconds) {});
    EXPECT_LE(waited, kMostSettleWait);
    const bool inTime = wholeAfter <= 40;
    // In time, the 5 set here joins the game's day 148. Too late, it is laid over what an empty
    // file reads as: the default name and zeros.
    EXPECT_EQ(ReadText("CONFIG.PVL"),
              inTime ? "Game BBS\r\n5\r\n14\r\n148\r\n 0.0000000000E+00\r\n"
                     : "Your BBS Name\r\n5\r\n0\r\n0\r\n 0.0000000000E+00\r\n");
  }
}

// The game steps the day (reads the text, writes it back whole) at each
// call of a save in turn: before the save's last look at the file it is
// read again and kept, after the save's write the game steps the saved
// text. Only at the write itself, with no call of ours between the look
// and the write, can the step be lost.
TEST_F(ConfigTest, AGameRewriteAtAnyCallOfTheSaveBeforeItsWriteIsKept) {
  // Only sets the scene, with day 147 on disk and a new name in memory; quit below does the
  // saving.
  const auto save = [&] {
    WriteText("CONFIG.PVL", GameText(147));
    BbsConfig = LoadConfig(files);
    BbsConfig.BbsName = "Sysop BBS";
  };
  int writeCall = 0;
  save();
  const auto quit = [&] { BbsConfig = SaveConfig(BbsConfig, files); };
  // A first run without interference counts the calls and notes the first write to CONFIG.PVL, the
  // one place where the game's step may be lost.
  const int calls = CountCalls(quit, [&](int n, SystemCall call, std::string_view name) {
    if (call == SystemCall::Write && name == "CONFIG.PVL" && !writeCall) writeCall = n;
  });
  ASSERT_GT(writeCall, 1);
  for (int at = 1; at <= calls; ++at) {
    SCOPED_TRACE("game rewrite at call " + std::to_string(at));
    save();
    RunActingAtCall(quit, at, [] {
      std::string now = ReadText("CONFIG.PVL");
      const std::size_t day = now.find("147");
      // Only the day changes, so a rewrite landing after the save's write keeps the name just
      // saved.
      GameRewrites(day == std::string::npos ? now : now.replace(day, 3, "148"));
    });
    const std::string text = ReadText("CONFIG.PVL");
    // The name set here must survive at every call, the write included.
    EXPECT_EQ(text.substr(0, 11), "Sysop BBS\r\n");
    if (at != writeCall) {
      EXPECT_NE(text.find("\r\n148\r\n"), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(".CONFIG.PVL.journal"));
  }
}

// A blank or minus, one digit, the point, ten decimals, E, the exponent's sign and two digits make
// 17. Negative zero gets the blank, and 2/3 is rounded up in its last decimal.
TEST(FormatExponentReal, SeventeenCharacters) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, " 0.0000000000E+00"},       {-0.0, " 0.0000000000E+00"},
      {1.5, " 1.5000000000E+00"},       {-1234.5, "-1.2345000000E+03"},
      {0.001, " 1.0000000000E-03"},     {2.0 / 3, " 6.6666666667E-01"},
      {1.7e38, " 1.7000000000E+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatExponentReal(c.value), c.text) << c.value;
}

TEST(ConfigMergeTest, ValuesThisRunSetAreWrittenTheOthersAsTheFileHoldsThem) {
  BbsConfigValues onDisk;
  onDisk.BbsName = "Game BBS";
  onDisk.MaxGamesPerDay = 3;
  onDisk.GracePeriod = 14;
  onDisk.CurrentDay = 201;  // the game's day moved on meanwhile
  onDisk.CarriedValue = 1.5;
  ConfigValuesSet set;
  set.MaxGamesPerDay = 5;
  set.BbsName = "Sysop BBS";
  BbsConfigValues merged = MergeConfig(onDisk, set);
  EXPECT_EQ(merged.BbsName, "Sysop BBS");
  EXPECT_EQ(merged.MaxGamesPerDay, 5);
  EXPECT_EQ(merged.GracePeriod, 14);
  EXPECT_EQ(merged.CurrentDay, 201);
  EXPECT_EQ(static_cast<double>(merged.CarriedValue), 1.5);

  set = {};
  // Zero is a value like any other once set: it must replace the file's 201 and not pass for a
  // field left alone.
  set.CurrentDay = 0;  // a complete reset
  set.GracePeriod = 7;
  merged = MergeConfig(onDisk, set);
  EXPECT_EQ(merged.CurrentDay, 0);
  EXPECT_EQ(merged.GracePeriod, 7);
  EXPECT_EQ(merged.MaxGamesPerDay, 3);
  EXPECT_EQ(merged.BbsName, "Game BBS");
}

}  // namespace
