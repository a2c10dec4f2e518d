/*
 * Writes a coloured title underlined to its own length, then restores white.
 */
#include "edit/screen_title.h"

#include <string>

#include "console/console.h"

void WriteTitle(std::string_view title) {
  TextColor(kGreen);
  WriteLn(title);
  TextColor(kYellow);
  WriteLn(std::string(title.size(), '-'));
  TextColor(kWhite);
}
