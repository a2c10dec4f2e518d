/*
 * Writes the title block and wraps the console's number readers in one shared retry loop.
 */
#include "records/screen_parts.h"

#include <string>

#include "console/console.h"
#include "console/input.h"

namespace records {
namespace {

// Repeats until read yields a value. The test is for presence, not for the number itself, so a
// typed 0 is accepted.
template <typename Read>
auto AskUntilValid(int row, std::string_view prompt, Read read) {
  for (;;) {
    TextColor(kWhite);
    PromptAt(row, prompt);
    if (const auto value = read()) return *value;
  }
}

}  // namespace

void WriteTitle(std::string_view title) {
  TextColor(kGreen);
  WriteLn(title);
  TextColor(kYellow);
  WriteLn(std::string(title.size(), '-'));
  TextColor(kWhite);
  WriteLn();
}

std::int16_t AskInteger(int row, std::string_view prompt) {
  return AskUntilValid(row, prompt, InputInteger);
}

double AskReal(int row, std::string_view prompt) { return AskUntilValid(row, prompt, InputReal); }

}  // namespace records
