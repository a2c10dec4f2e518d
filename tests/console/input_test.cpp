/*
 * Checks what typed keys turn into when they are read as numbers, lines, menu keys and waits. A
 * ScriptedConsole queues the keystrokes first, the reading functions then take them in order, and
 * the tests look at the value returned as well as the echo, colours and cursor left on the screen.
 * The keys have to be queued before the read, because a read that finds the script empty throws
 * ScriptExhausted.
 */
#include <gtest/gtest.h>

#include <optional>

#include "console/console.h"
#include "console/input.h"
#include "console/scripted_console.h"

namespace {

struct WholeCase {
  const char* typed;
  std::optional<std::int16_t> stored;
};

TEST(NumberInput, WholeNumbersKeepTheLow16Bits) {
  // The text has to fit 32 bits and is then cut to 16: 70000 - 65536 = 4464, and 32768 comes out
  // as -32768. 2147483648 and $100000000 need more than that and give no value instead of a
  // wrapped one. A blank ends the number, so "12 34" is 12, but "12x" is refused.
  const WholeCase cases[] = {
      {"$FF", 255},      {"$ff", 255},     {"70000", 4464}, {"-5", -5},    {"+7", 7},
      {"65535", -1},     {"32768", -32768}, {"12 34", 12},  {"  42", 42},  {"$FFFFFFFF", -1},
      {"2147483647", -1}, {"-2147483648", 0}, {"abc", std::nullopt}, {"1e3", std::nullopt},
      {"12x", std::nullopt}, {"$", std::nullopt}, {"-", std::nullopt}, {"1.5", std::nullopt},
      {"2147483648", std::nullopt}, {"$100000000", std::nullopt}, {"$G1", std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedConsole script;
    script.Line(c.typed);
    EXPECT_EQ(ReadIntegerOnce(), c.stored) << "typed: " << c.typed;
    // Refused text must use up its whole line too, so that none of it is left for the next read.
    EXPECT_TRUE(script.Finished()) << "typed: " << c.typed;
  }
}

TEST(NumberInput, ByteFieldsKeepTheLow8Bits) {
  ScriptedConsole script;
  script.Line("257").Line("-1").Line("x");
  // 257 is 0x101, so its low byte is 1; -1 has all bits set, which makes 255.
  EXPECT_EQ(ReadByteOnce(), 1);
  EXPECT_EQ(ReadByteOnce(), 255);
  EXPECT_EQ(ReadByteOnce(), std::nullopt);
}

struct RealCase {
  const char* typed;
  std::optional<double> value;
};

TEST(NumberInput, RealNumbers) {
  // The limit is narrower than that of a double: 1.7e38 passes while -1.8e38 and 1e39 are refused.
  // A digit is needed on at least one side of the point, and hex is not accepted here.
  const RealCase cases[] = {
      {"1e3", 1000.0},    {".5", 0.5},       {"5.", 5.0},      {"-2.25", -2.25},
      {"+3E-2", 0.03},    {"62.5", 62.5},    {"1.7e38", 1.7e38}, {"0", 0.0},
      {"1e", std::nullopt}, {"$10", std::nullopt}, {".", std::nullopt}, {"e5", std::nullopt},
      {"1.2.3", std::nullopt}, {"abc", std::nullopt}, {"1e39", std::nullopt},
      {"-1.8e38", std::nullopt}, {"1e400", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedConsole script;
    script.Line(c.typed);
    EXPECT_EQ(ReadRealOnce(), c.value) << "typed: " << c.typed;
  }
}

TEST(NumberInput, EmptyAndBlankLinesAreSkippedAndEachMovesDownARow) {
  ScriptedConsole script;
  // The prompt stands on row 1, and the two skipped lines move the cursor to rows 2 and 3, so 7 is
  // echoed on row 3 and its Enter leads to row 4.
  script.Line("").Line("   ").Line("7 and the rest");
  ClrScr();
  Write("Number : ");
  EXPECT_EQ(ReadIntegerOnce(), 7);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(RowText(1), "Number :");
  EXPECT_EQ(RowText(3), "7 and the rest");
  EXPECT_EQ(WhereY(), 4);
}

TEST(NumberInput, TypedEntriesShowInLightMagentaThenTextReturnsToWhite) {
  ScriptedConsole script;
  script.Line("15");
  ClrScr();
  TextColor(kWhite);
  Write("Games : ");
  EXPECT_EQ(InputIntegerOnce(), 15);
  EXPECT_EQ(AttrAt(1, 1), kWhite);
  // The prompt "Games : " fills 8 columns, so the typed digits start in column 9.
  EXPECT_EQ(AttrAt(9, 1), kLightMagenta);
  EXPECT_EQ(TextAttr(), kWhite);
}

TEST(LineInput, EditingKeysAndTheLengthLimit) {
  ScriptedConsole script;
  // Backspace takes back one character and Escape the whole entry. On an empty line Backspace,
  // Left and a function key change nothing.
  script.Keys("abx").Key(kKeyBackspace).Keys("c").Key(kKeyEnter);
  script.Keys("junk").Key(kKeyEscape).Keys("ok").Key(kKeyEnter);
  script.Key(kKeyBackspace).Key(kKeyLeft).Key(kKeyFunction).Keys("z").Key(kKeyEnter);
  ClrScr();
  EXPECT_EQ(ReadLine(), "abc");
  EXPECT_EQ(ReadLine(), "ok");
  EXPECT_EQ(ReadLine(), "z");
  EXPECT_EQ(RowText(1), "abc");
  EXPECT_EQ(RowText(2), "ok");
  EXPECT_EQ(RowText(3), "z");

  ScriptedConsole longer;
  longer.Line(std::string(300, 'q'));
  ClrScr();
  EXPECT_EQ(ReadLine().size(), 255u);
}

TEST(LineInput, BackspaceAcrossAWrappedRowAndEnterAtTheBottomScrolls) {
  ScriptedConsole script;
  script.Keys(std::string(81, 'w')).Key(kKeyBackspace).Key(kKeyBackspace).Key(kKeyEnter);
  script.Line("x");
  ClrScr();
  GotoXY(1, 25);
  // The 80th character scrolls the screen; two backspaces climb back onto
  // the row above.
  EXPECT_EQ(ReadLine(), std::string(79, 'w'));
  EXPECT_EQ(RowText(24), std::string(79, 'w'));
  EXPECT_EQ(RowText(25), "");
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(ReadLine(), "x");
  // The second Enter, on the bottom row, scrolls once more and lifts the earlier row from 24 to
  // 23.
  EXPECT_EQ(RowText(23), std::string(79, 'w'));
  EXPECT_EQ(RowText(24), "x");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST(Keys, MenuKeysAreUpperCasedAndSpecialKeysMatchNoLetter) {
  ScriptedConsole script;
  script.Key('q').Key('Q').Key('9').Key(kKeyPageDown).Key(0xE1);
  EXPECT_EQ(ReadMenuKey(), 'Q');
  EXPECT_EQ(ReadMenuKey(), 'Q');
  EXPECT_EQ(ReadMenuKey(), '9');
  const int special = ReadMenuKey();
  // A value above 255 cannot be mistaken for any character byte.
  EXPECT_GT(special, 255);
  EXPECT_EQ(ReadMenuKey(), 0xE1);  // only a-z are upper-cased
}

TEST(Keys, WaitsTakeOneKeyOrOneLine) {
  ScriptedConsole script;
  script.Key('x').Line("ignored").Key('y');
  WaitAnyKey();
  WaitEnter();
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_THROW(ReadKey(), ScriptExhausted);
}

TEST(Prompts, PromptAtClearsTheRowFirst) {
  ScriptedConsole script;
  ClrScr();
  GotoXY(1, 24);
  Write("an old prompt that was much longer");
  PromptAt(24, "New : ");
  EXPECT_EQ(RowText(24), "New :");
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 24);
}

}  // namespace
