/*
 * Checks how CONFIG.PVL is read into the global BbsConfig, written back, and merged with values
 * set during a run. The file holds a name line followed by four numbers. Most tests write the
 * text, call LoadConfig and compare both the global and the file afterwards. Because the global
 * outlives a load, tests that load repeatedly reset it first, or values left from before could
 * hide a failed read.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/config.h"
#include "core/runtime_error.h"
#include "support/game_dir.h"

namespace {

using ConfigTest = GameDirTest;

// The created file has a plain 0 on its fifth line, whereas SaveConfig writes that line in
// exponent form.
constexpr const char* kCreated = "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n";

TEST_F(ConfigTest, MissingFileIsCreatedWithTheDefaults) {
  LoadConfig();
  EXPECT_EQ(ReadText("CONFIG.PVL"), kCreated);
  EXPECT_EQ(BbsConfig.BbsName, "Your BBS Name");
  EXPECT_EQ(BbsConfig.MaxGamesPerDay, 1);
  EXPECT_EQ(BbsConfig.GracePeriod, 10);
  EXPECT_EQ(BbsConfig.CurrentDay, 0);
  EXPECT_EQ(BbsConfig.CarriedValue.Value(), 0.0);
}

TEST_F(ConfigTest, QuitWritesTheFifthLineInExponentForm) {
  LoadConfig();
  SaveConfig();
  EXPECT_EQ(ReadText("CONFIG.PVL"), "Your BBS Name\r\n1\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
}

TEST_F(ConfigTest, SavedValuesReadBackUnchanged) {
  // The 2.5 is never assigned by the test, so finding it in the saved file shows that a save
  // carries over what was loaded.
  WriteText("CONFIG.PVL", "Old\r\n1\r\n2\r\n3\r\n2.5\r\n");
  LoadConfig();
  BbsConfig.BbsName = "The Long Room BBS";
  BbsConfig.MaxGamesPerDay = 3;
  BbsConfig.GracePeriod = -5;
  BbsConfig.CurrentDay = 412;
  SaveConfig();
  EXPECT_EQ(ReadText("CONFIG.PVL"),
            "The Long Room BBS\r\n3\r\n-5\r\n412\r\n 2.5000000000E+00\r\n");

  BbsConfig = BbsConfigValues{};
  LoadConfig();
  EXPECT_EQ(BbsConfig.BbsName, "The Long Room BBS");
  EXPECT_EQ(BbsConfig.MaxGamesPerDay, 3);
  EXPECT_EQ(BbsConfig.GracePeriod, -5);
  EXPECT_EQ(BbsConfig.CurrentDay, 412);
  EXPECT_EQ(BbsConfig.CarriedValue.Value(), 2.5);
}

TEST_F(ConfigTest, ReadingIsTolerantOfLayout) {
  // A name holds at most 255 characters, and what follows on the same line is read as the first
  // number.
  const std::string longName(255, 'N');
  const struct {
    const char* what;
    std::string text;
    std::string name;
    int maxGames, grace, day;
    // Numbers the file ends before are 0, not the defaults of a newly created file. An empty file
    // keeps the default name, but an empty first line is a real, empty name. Integers keep their
    // low 16 bits, so 65537 gives 1.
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
    LoadConfig();
    EXPECT_EQ(BbsConfig.BbsName, c.name);
    EXPECT_EQ(BbsConfig.MaxGamesPerDay, c.maxGames);
    EXPECT_EQ(BbsConfig.GracePeriod, c.grace);
    EXPECT_EQ(BbsConfig.CurrentDay, c.day);
    EXPECT_EQ(BbsConfig.CarriedValue.Value(), c.carried);
    // Loading a file that exists must not rewrite it, however odd its layout is.
    EXPECT_EQ(ReadText("CONFIG.PVL"), c.text);
  }
}

TEST_F(ConfigTest, NonNumberIsRuntimeError106AndLeavesTheFile) {
  // In the last text 45 of the 300 letters are left over after the name's 255, and they are met
  // where the first number should be.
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
      LoadConfig();
      // Without this a load that returned normally would pass, since the check of the code sits in
      // the catch block.
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, 106);
    }
    EXPECT_EQ(ReadText("CONFIG.PVL"), text);
  }
}

TEST(FormatExponentReal, SeventeenCharacters) {
  // The width is a sign or blank, one digit, the point, ten decimals, E, the exponent's sign and
  // two digits: 1+1+1+10+1+1+2 = 17. Negative zero is written without its sign.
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
  // Zero counts as a value that was set, so it replaces the file's 201; what decides is whether a
  // value is present, not what it is.
  set.CurrentDay = 0;  // a complete reset
  set.GracePeriod = 7;
  merged = MergeConfig(onDisk, set);
  EXPECT_EQ(merged.CurrentDay, 0);
  EXPECT_EQ(merged.GracePeriod, 7);
  EXPECT_EQ(merged.MaxGamesPerDay, 3);
  EXPECT_EQ(merged.BbsName, "Game BBS");
}

}  // namespace
