/*
 * Checks that numbers are padded on the left to a minimum width, widen rather than lose digits,
 * and round halves away from zero, so 0.125 to two decimals gives 0.13; -0.4 rounds to a plain 0
 * without a minus sign.
 */
#include <gtest/gtest.h>

#include "core/text/number_format.h"

namespace {

struct FormatCase {
  double value;
  int width;
  int decimals;
  const char* shown;
};

TEST(NumberFormat, RightAlignedWideningAndRoundedHalvesAway) {
  const FormatCase cases[] = {
      {12.6, 0, 0, "13"},   {12.5, 0, 0, "13"},   {-12.5, 0, 0, "-13"}, {2.5, 4, 0, "   3"},
      {87, 4, 0, "  87"},   {123456, 4, 0, "123456"}, {50, 7, 2, "  50.00"}, {0.125, 0, 2, "0.13"},
      {-0.4, 0, 0, "0"},    {1e6, 0, 1, "1000000.0"}, {0, 6, 2, "  0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.shown)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  EXPECT_EQ(FormatInt(5, 3), "  5");
  EXPECT_EQ(FormatInt(-1234, 3), "-1234");
  EXPECT_EQ(FormatInt(16), "16");
}

}  // namespace
