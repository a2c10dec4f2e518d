/*
 * Builds the screens' prompts and notices on the console calls. The integer, byte and real prompts
 * all go through AskAt, which repeats until a value parses and passes the caller's test, and
 * AskChoiceAt in turn rests on AskIntegerAt. The notices end in PressAnyKey, so their text stays
 * up until the sysop has seen it.
 */
#include "screens/screen_parts.h"

#include "console/console.h"
#include "console/input.h"
#include "core/team/team_file.h"

namespace {

// T ties the reader and the test to one value type. An empty accept takes every value that parses;
// the reader returns no value for an invalid entry, and accept is then not called.
template <typename T>
T AskAt(int row, std::string_view prompt, std::optional<T> (*input)(),
        const std::function<bool(T)>& accept) {
  for (;;) {
    // Set again on each pass, since reading the answer switches to another colour.
    TextColor(kWhite);
    PromptAt(row, prompt);
    if (const std::optional<T> value = input(); value && (!accept || accept(*value))) return *value;
  }
}

}  // namespace

// Zero hyphens stands for the title's own length, so a row of no hyphens can't be asked for unless
// the title is empty.
void WriteTitle(std::string_view title, std::size_t indent, std::size_t hyphens) {
  const std::string blanks(indent, ' ');
  TextColor(kGreen);
  WriteLn(blanks + std::string(title));
  TextColor(kYellow);
  WriteLn(blanks + std::string(hyphens ? hyphens : title.size(), '-'));
  TextColor(kWhite);
}

void ClearRow(int row) {
  GotoXY(1, row);
  ClrEol();
}

std::int16_t AskIntegerAt(int row, std::string_view prompt,
                          const std::function<bool(std::int16_t)>& accept) {
  return AskAt(row, prompt, &InputIntegerOnce, accept);
}

std::uint8_t AskByteAt(int row, std::string_view prompt,
                       const std::function<bool(std::uint8_t)>& accept) {
  return AskAt(row, prompt, &InputByteOnce, accept);
}

double AskRealAt(int row, std::string_view prompt) {
  return AskAt<double>(row, prompt, &InputRealOnce, {});
}

std::string AskTextAt(int row, std::string_view prompt, std::size_t capacity) {
  TextColor(kWhite);
  PromptAt(row, prompt);
  return InputText(capacity);
}

// With three texts, 0 and 4 are asked again and 3 returns texts[2]. The list must not be empty, or
// no number would ever pass. The result is a view of the caller's text, not a copy.
std::string_view AskChoiceAt(int row, std::string_view prompt,
                             std::span<const std::string_view> texts) {
  const std::int16_t choice = AskIntegerAt(row, prompt, [&](std::int16_t c) {
    return c >= 1 && static_cast<std::size_t>(c) <= texts.size();
  });
  return texts[static_cast<std::size_t>(choice - 1)];
}

std::int16_t InputIntegerUntil(const std::function<bool(std::int16_t)>& accept) {
  for (;;)
    if (const std::optional<std::int16_t> value = InputIntegerOnce();
        value && (!accept || accept(*value)))
      return *value;
}

void WriteKeyPrompt(std::string_view prompt) {
  TextColor(kLightRed);
  WriteLn(prompt);
  TextColor(kWhite);
}

void PressAnyKey() {
  WriteKeyPrompt("Press ANY key to continue");
  WaitAnyKey();
}

bool IsYes(std::string_view answer) { return answer == "Y" || answer == "y"; }

bool RequireTeamLoaded(const TeamInMemory& team) {
  if (TeamLoaded(team)) return true;
  ClrScr();
  TextColor(kWhite);
  WriteLn();
  WriteLn("Not a team file - nothing to change");
  WriteLn();
  PressAnyKey();
  return false;
}

// Each item but the last is added only if five more columns remain for ", ...", so the cut always
// has room after a kept item. With width 12, "aaaa" and "bbbb" fit whole at 10 columns, but a
// third item makes "bbbb" need 15 and the result is "aaaa, ...".
std::string ListToFit(std::span<const std::string> items, std::size_t width) {
  constexpr std::string_view kMore = "...";
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string next = (line.empty() ? "" : line + ", ") + items[i];
    const bool last = i + 1 == items.size();
    // Room for the "..." unless this is the last one.
    if (next.size() + (last ? 0 : 2 + kMore.size()) > width)
      return (line.empty() ? "" : line + ", ") + std::string(kMore);
    line = next;
  }
  return line;
}

void ShowMergeReport(const TeamSaveOutcome& outcome) {
  if (!outcome.merged) return;
  ClrScr();
  TextColor(kWhite);
  WriteLn();
  WriteLn(outcome.shownName + " was changed by another program while you worked on it.");
  WriteLn();
  if (outcome.conflicts.empty()) {
    WriteLn("Its changes were kept.");
  } else {
    WriteLn("Its changes were kept except where you changed the same value:");
    WriteLn(ListToFit(outcome.conflicts, static_cast<std::size_t>(kScreenWidth - 1)));
  }
  WriteLn();
  PressAnyKey();
}
