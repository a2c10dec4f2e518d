/*
 * Reads and writes the two numbers of the championship file. Reading waits for settled text and
 * then parses it, and the parser reports bad text as an empty result, which the reader turns into
 * a run-time error. Writing derives the end day and replaces the file.
 */
#include "admin/championship_file.h"

#include <string>
#include <vector>

#include "core/team/config.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/files/runtime_error.h"
#include "core/files/settled_text.h"

std::optional<ChampionshipFile> ParseChampionshipFile(std::string_view text) {
  PvlReader reader(text);
  std::int16_t values[2] = {0, 0};
  for (std::int16_t& value : values) {
    const std::string_view word = reader.NextWord();
    // Text that runs out early is accepted: "30" alone gives length 30 and end day 0.
    if (word.empty()) break;
    const auto number = ParseWholeNumber(word);
    if (!number) return std::nullopt;
    value = LowWord(*number);
  }
  return ChampionshipFile{values[0], values[1]};
}

bool IsWholeChampionshipText(std::string_view text) { return IsWholeText(text, 2); }

ChampionshipFile ReadChampionshipFile() {
  const std::optional<ChampionshipFile> file = ParseChampionshipFile(ReadSettledText(
      [] { return ReadTextFile(kChampionshipFileName); }, IsWholeChampionshipText));
  if (!file) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kChampionshipFileName);
  return *file;
}

void WriteChampionshipFile(std::int16_t length, std::int16_t currentDay) {
  // Added unsigned and cut to 16 bits, so day 32760 plus 10 gives -32766.
  const auto endDay = static_cast<std::int16_t>(static_cast<std::uint16_t>(currentDay) +
                                                static_cast<std::uint16_t>(length));
  const std::string text = std::to_string(length) + "\r\n" + std::to_string(endDay) + "\r\n";
  ReplaceFile(kChampionshipFileName, TextAsBytes(text));
}
