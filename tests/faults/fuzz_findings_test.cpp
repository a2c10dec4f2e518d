// Inputs the fuzz targets found, kept as cases so that each fault, once
// mended, stays mended.
#include <gtest/gtest.h>

#include "console/input.h"
#include "console/scripted_console.h"

namespace {

// number_entry: the line "$015552777" (keys "$0155", NUL, "52777"). Leading
// zeros add nothing to the value, which is well within 32 bits; the entry
// once refused any hexadecimal number of more than eight digits, while
// decimal entries took leading zeros of any length.
TEST(FuzzFinding, HexEntryWithLeadingZerosWithinRange) {
  EXPECT_EQ(ParseWholeNumber("$015552777"), 0x15552777);
  EXPECT_EQ(ParseWholeNumber("$00000000FFFF"), 0xFFFF);
  ScriptedConsole script;
  script.Line("$000000001");
  EXPECT_EQ(InputIntegerOnce(), std::optional<std::int16_t>(1));
}

}  // namespace
