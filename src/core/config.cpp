/*
 * Loads and saves the global BbsConfig as five lines of text: the board name, three whole numbers
 * and a real. LoadConfig creates the file with defaults when it is missing and reads it field by
 * field; SaveConfig writes the same fields back in the same order, so the two must change
 * together.
 */
#include "core/config.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "core/dos_files.h"
#include "core/dos_text.h"
#include "core/runtime_error.h"

BbsConfigValues BbsConfig;

namespace {

constexpr std::string_view kCreatedConfig = "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n";
constexpr std::size_t kMaxBbsName = 255;

// A number field of the file; the end of the file reads as 0.
std::int16_t ReadInteger(PvlReader& reader) {
  // An empty word means the text has run out, so a file cut short after its first number loads the
  // later ones as 0. A word that is there but does not parse throws instead.
  const std::string_view word = reader.NextWord();
  if (word.empty()) return 0;
  const auto value = ParseWholeNumber(word);
  if (!value) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kConfigFileName);
  return LowWord(*value);
}

double ReadReal(PvlReader& reader) {
  const std::string_view word = reader.NextWord();
  if (word.empty()) return 0.0;
  const auto value = ParseRealNumber(word);
  if (!value) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kConfigFileName);
  return *value;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void LoadConfig() {
  // This name stands only if the file is empty; the numbers then keep the values they had. A bad
  // number further down throws with the fields before it already set.
  BbsConfig.BbsName = "Your BBS Name";
  if (!FileExists(kConfigFileName)) ReplaceFile(kConfigFileName, AsBytes(kCreatedConfig));
  const std::string contents = ReadTextFile(kConfigFileName);
  PvlReader reader(contents);
  // Only the first group of five values counts; the game never writes more.
  if (reader.AtEnd()) return;
  BbsConfig.BbsName = reader.ReadLineText(kMaxBbsName);
  BbsConfig.MaxGamesPerDay = ReadInteger(reader);
  BbsConfig.GracePeriod = ReadInteger(reader);
  BbsConfig.CurrentDay = ReadInteger(reader);
  BbsConfig.CarriedValue = ReadReal(reader);
}

void SaveConfig() {
  std::string text = BbsConfig.BbsName + "\r\n";
  for (const int value : {BbsConfig.MaxGamesPerDay, BbsConfig.GracePeriod, BbsConfig.CurrentDay})
    text += std::to_string(value) + "\r\n";
  text += FormatExponentReal(BbsConfig.CarriedValue) + "\r\n";
  ReplaceFile(kConfigFileName, AsBytes(text));
}

std::string FormatExponentReal(double value) {
  if (value == 0.0) value = 0.0;  // no "-0"
  // The longest finite result is 18 characters, such as "-1.0000000000E+308"; 1.5 becomes "
  // 1.5000000000E+00".
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "% .10E", value);  // a blank where no sign
  return buffer;
}
