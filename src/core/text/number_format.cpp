/*
 * Writes numbers as text for the screen, rounding reals first and then padding on the left to the
 * width.
 */
#include "core/text/number_format.h"

#include <cmath>
#include <cstdio>

namespace {

std::string RightAlign(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string FormatReal(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  long double shown = value;
  // printf rounds exact halves to even; the screens round them away from zero.
  const long double scale = std::pow(10.0L, decimals);
  // From 1e17 on a double has no fraction left to round, so the value is printed as it is.
  if (std::fabs(value) < 1e17) shown = std::roundl(value * scale) / scale;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, shown);
  std::string text = buffer;
  // -0.004 with 2 decimals would show as "-0.00"; the sign is dropped.
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  return RightAlign(std::move(text), width);
}

std::string FormatInt(long value, int width) { return RightAlign(std::to_string(value), width); }
