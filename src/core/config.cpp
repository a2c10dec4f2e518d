#include "core/config.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "console/input.h"
#include "core/dos_files.h"
#include "core/runtime_error.h"

BbsConfigValues BbsConfig;

namespace {

constexpr std::string_view kCreatedConfig = "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n";
constexpr std::size_t kMaxBbsName = 255;
constexpr char kCtrlZ = '\x1A';

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }

// Reads the file the way the game's text reads do: a string stops at the
// line end without taking it, a number is the next blank-delimited word.
struct ConfigReader {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }

  std::string ReadName() {
    const std::size_t start = pos;
    while (!AtEnd() && !IsLineEnd(text[pos]) && pos - start < kMaxBbsName) ++pos;
    return std::string(text.substr(start, pos - start));
  }

  // Empty at the end of the file: that number reads as 0.
  std::string_view NextWord() {
    while (!AtEnd() && IsSeparator(text[pos])) ++pos;
    const std::size_t start = pos;
    while (!AtEnd() && !IsSeparator(text[pos])) ++pos;
    return text.substr(start, pos - start);
  }

  std::int16_t ReadInteger() {
    const std::string_view word = NextWord();
    if (word.empty()) return 0;
    const auto value = ParseWholeNumber(word);
    if (!value) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kConfigFileName);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*value & 0xFFFF));
  }

  double ReadReal() {
    const std::string_view word = NextWord();
    if (word.empty()) return 0.0;
    const auto value = ParseRealNumber(word);
    if (!value) throw RuntimeError(kErrorInvalidNumber, std::string("read ") + kConfigFileName);
    return *value;
  }

  void SkipLine() {
    while (!AtEnd() && text[pos] != '\n') ++pos;
    if (!AtEnd()) ++pos;
  }
};

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void LoadConfig() {
  BbsConfig.BbsName = "Your BBS Name";
  if (!FileExists(kConfigFileName)) ReplaceFile(kConfigFileName, AsBytes(kCreatedConfig));
  const std::string contents = ReadTextFile(kConfigFileName);
  ConfigReader reader{std::string_view(contents).substr(0, contents.find(kCtrlZ))};
  // Only the first group of five values counts; the game never writes more.
  if (reader.AtEnd()) return;
  BbsConfig.BbsName = reader.ReadName();
  BbsConfig.MaxGamesPerDay = reader.ReadInteger();
  BbsConfig.GracePeriod = reader.ReadInteger();
  BbsConfig.CurrentDay = reader.ReadInteger();
  BbsConfig.CarriedValue = reader.ReadReal();
  reader.SkipLine();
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
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "% .10E", value);  // a blank where no sign
  return buffer;
}
