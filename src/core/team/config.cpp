#include "core/team/config.h"

#include <cstdio>
#include <functional>
#include <span>
#include <string_view>

#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/files/settled_text.h"

namespace {

// The values as this run last read or wrote them: one of BbsConfig that
// differs is one this run set.
// The board's settings in memory, and CONFIG.PVL as last read or written.
struct ConfigState {
  BbsConfigValues bbsConfig;
  BbsConfigValues configSeen;
};
ConfigState configState;

BbsConfigValues& LastSeen() { return configState.configSeen; }

constexpr std::string_view kCreatedConfig = "Your BBS Name\r\n1\r\n10\r\n0\r\n0\r\n";
constexpr std::size_t kMaxBbsName = 255;

// A number field of the file; the end of the file reads as 0.
std::int16_t ReadInteger(PvlReader& reader) {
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

// Only the first group of five values counts; the game never writes more.
BbsConfigValues ParseConfig(std::string_view contents) {
  BbsConfigValues values;
  PvlReader reader(contents);
  if (reader.AtEnd()) return values;
  values.BbsName = reader.ReadLineText(kMaxBbsName);
  values.MaxGamesPerDay = ReadInteger(reader);
  values.GracePeriod = ReadInteger(reader);
  values.CurrentDay = ReadInteger(reader);
  values.CarriedValue = ReadReal(reader);
  return values;
}

std::string SettledConfigText() {
  return ReadSettledText([] { return ReadTextFile(kConfigFileName); }, IsWholeConfigText);
}

struct ConfigRead {
  BbsConfigValues values;
  std::optional<std::string> text;  // as read; none where the file is missing
};

// What the file holds now; where it is gone or no longer reads, what this
// run last saw.
ConfigRead ConfigOnDisk() {
  if (!FileExists(kConfigFileName)) return {LastSeen(), std::nullopt};
  std::string text = SettledConfigText();
  try {
    return {ParseConfig(text), std::move(text)};
  } catch (const RuntimeError& error) {
    if (error.code != kErrorInvalidNumber) throw;
    return {LastSeen(), std::move(text)};
  }
}

ConfigValuesSet ValuesThisRunSet() {
  ConfigValuesSet set;
  if (BbsConfig.BbsName != LastSeen().BbsName) set.BbsName = BbsConfig.BbsName;
  if (BbsConfig.MaxGamesPerDay != LastSeen().MaxGamesPerDay)
    set.MaxGamesPerDay = BbsConfig.MaxGamesPerDay;
  if (BbsConfig.GracePeriod != LastSeen().GracePeriod) set.GracePeriod = BbsConfig.GracePeriod;
  if (BbsConfig.CurrentDay != LastSeen().CurrentDay) set.CurrentDay = BbsConfig.CurrentDay;
  return set;
}

// The whole file in the quit's format.
std::string ConfigText(const BbsConfigValues& values) {
  std::string text = values.BbsName + "\r\n";
  for (const int value : {values.MaxGamesPerDay, values.GracePeriod, values.CurrentDay})
    text += std::to_string(value) + "\r\n";
  text += FormatExponentReal(values.CarriedValue) + "\r\n";
  return text;
}

// The file now holds written: the other values this run set are still its
// own, for the quit.
void Adopt(const BbsConfigValues& written) {
  const ConfigValuesSet pending = ValuesThisRunSet();
  BbsConfig = MergeConfig(written, pending);
  BbsConfig.CurrentDay = written.CurrentDay;
  LastSeen() = written;
}

// Past this many reads that the game's writes overtook, the last is
// written as it is.
constexpr int kMostSaveTries = 50;

// The values worked out from the file as it is read, written only over
// that very text: where the game has written since, read and work out again.
BbsConfigValues SaveOverDisk(const std::function<BbsConfigValues(const BbsConfigValues&)>& from) {
  for (int tries = 1;; ++tries) {
    const ConfigRead disk = ConfigOnDisk();
    const BbsConfigValues values = from(disk.values);
    const std::string text = ConfigText(values);
    if (!disk.text || tries == kMostSaveTries) {
      ReplaceFile(kConfigFileName, TextAsBytes(text));
      return values;
    }
    if (ReplaceFileOver(kConfigFileName, TextAsBytes(text), TextAsBytes(*disk.text)))
      return values;
  }
}

}  // namespace

BbsConfigValues& BbsConfig = configState.bbsConfig;

void ResetConfigState() { configState = {}; }

BbsConfigValues MergeConfig(const BbsConfigValues& onDisk, const ConfigValuesSet& set) {
  BbsConfigValues merged = onDisk;
  if (set.BbsName) merged.BbsName = *set.BbsName;
  if (set.MaxGamesPerDay) merged.MaxGamesPerDay = *set.MaxGamesPerDay;
  if (set.GracePeriod) merged.GracePeriod = *set.GracePeriod;
  if (set.CurrentDay) merged.CurrentDay = *set.CurrentDay;
  if (set.CarriedValue) merged.CarriedValue = *set.CarriedValue;
  return merged;
}

bool IsWholeConfigText(std::string_view text) { return IsWholeText(text, 5); }

void LoadConfig() {
  if (!FileExists(kConfigFileName)) ReplaceFile(kConfigFileName, TextAsBytes(kCreatedConfig));
  BbsConfig = ParseConfig(SettledConfigText());
  LastSeen() = BbsConfig;
}

void SaveConfig() {
  const ConfigValuesSet set = ValuesThisRunSet();
  const BbsConfigValues merged =
      SaveOverDisk([&set](const BbsConfigValues& onDisk) { return MergeConfig(onDisk, set); });
  BbsConfig = merged;
  LastSeen() = merged;
}


std::string ConfigTextWithDay(std::int16_t day) {
  BbsConfigValues values = PeekConfig();
  values.CurrentDay = day;
  return ConfigText(values);
}

void AdoptWrittenConfig(std::string_view text) { Adopt(ParseConfig(text)); }

std::optional<std::vector<std::uint8_t>> PeekSettingsFile(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real) return std::nullopt;
  std::uint64_t length = 0;
  std::vector<std::uint8_t> bytes = ReadThroughJournal(*real, &length);
  if (length > kMostSettingsBytes) throw SettingsTooLong(*real);
  return bytes;
}

BbsConfigValues PeekConfig() {
  const std::optional<std::string> real = FindDosFile(kConfigFileName);
  if (!real) return ParseConfig(kCreatedConfig);
  return ParseConfig(ReadSettledText(
      [] {
        const std::optional<std::vector<std::uint8_t>> bytes = PeekSettingsFile(kConfigFileName);
        return bytes ? std::string(BytesAsText(*bytes)) : std::string();
      },
      IsWholeConfigText));
}

std::int16_t CurrentDayNow() {
  if (BbsConfig.CurrentDay != LastSeen().CurrentDay) return BbsConfig.CurrentDay;
  return ConfigOnDisk().values.CurrentDay;
}

std::string FormatExponentReal(double value) {
  if (value == 0.0) value = 0.0;  // no "-0"
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "% .10E", value);  // a blank where no sign
  return buffer;
}
