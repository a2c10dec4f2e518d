#include "admin/championship_file.h"

#include <string>
#include <vector>

#include "console/input.h"
#include "core/config.h"
#include "core/dos_files.h"
#include "core/runtime_error.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<ChampionshipFile> ParseChampionshipFile(std::string text) {
  if (const auto eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);

  std::int16_t values[2] = {0, 0};
  std::size_t pos = 0;
  for (std::int16_t& value : values) {
    while (pos < text.size() && IsSeparator(text[pos])) ++pos;
    if (pos == text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && !IsSeparator(text[pos])) ++pos;
    const auto number = ParseWholeNumber(std::string_view(text).substr(start, pos - start));
    if (!number) return std::nullopt;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(*number & 0xFFFF));
  }
  return ChampionshipFile{values[0], values[1]};
}

ChampionshipFile ReadChampionshipFile() {
  const std::optional<ChampionshipFile> file =
      ParseChampionshipFile(ReadTextFile(kChampionshipFileName));
  if (!file) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kChampionshipFileName);
  return *file;
}

void WriteChampionshipFile(std::int16_t length) {
  const auto endDay = static_cast<std::int16_t>(
      static_cast<std::uint16_t>(BbsConfig.CurrentDay) + static_cast<std::uint16_t>(length));
  const std::string text = std::to_string(length) + "\r\n" + std::to_string(endDay) + "\r\n";
  ReplaceFile(kChampionshipFileName,
              std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
