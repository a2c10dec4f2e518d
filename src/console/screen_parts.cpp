/*
 * Combines colour, prompt and entry calls into titles and questions at a fixed row. The numeric
 * questions share AskAt, which repeats until its reader returns a value.
 */
#include "console/screen_parts.h"

#include <string>

#include "console/console.h"
#include "console/input.h"

namespace {

template <typename Read>
auto AskAt(int row, std::string_view prompt, Read read) {
  for (;;) {
    // Set on each pass, before PromptAt clears the row with the rejected entry and writes the
    // prompt again.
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
}

std::int16_t AskIntegerAt(int row, std::string_view prompt) {
  return AskAt(row, prompt, InputInteger);
}
std::uint8_t AskByteAt(int row, std::string_view prompt) { return AskAt(row, prompt, InputByte); }
double AskRealAt(int row, std::string_view prompt) { return AskAt(row, prompt, InputReal); }

// Asked once: an empty line is a valid answer.
std::string AskTextAt(int row, std::string_view prompt, std::size_t capacity) {
  TextColor(kWhite);
  PromptAt(row, prompt);
  return InputText(capacity);
}
