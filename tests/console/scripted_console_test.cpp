/*
 * Checks that a nested scripted console has a screen and keys of its own and gives the outer ones
 * back when it ends, and that reads without a console throw.
 */
#include "console/scripted_console.h"

#include <gtest/gtest.h>

TEST(ScriptedConsoleTest, NestedConsolePutsTheOuterOneBackScreenAndKeys) {
  ScriptedConsole outer;
  outer.Keys("ab");
  WriteLn("outer row");
  EXPECT_EQ(ReadKey(), 'a');
  {
    ScriptedConsole inner;
    inner.Keys("x");
    EXPECT_EQ(RowText(1), "");  // a fresh screen of its own
    EXPECT_EQ(ReadKey(), 'x');
  }
  EXPECT_EQ(RowText(1), "outer row");
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_THROW(ReadKey(), ScriptExhausted);
}

TEST(ScriptedConsoleTest, KeyReadWithNoConsoleFailsInsteadOfAnsweringEnter) {
  // The previous state is kept so that it can be put back for whatever runs next.
  const ConsoleState before = InstallConsoleBackend(ConsoleBackend{});
  EXPECT_THROW(ReadKey(), ConsoleDetached);
  EXPECT_THROW(ReadLine(), ConsoleDetached);
  RestoreConsole(before);
}
