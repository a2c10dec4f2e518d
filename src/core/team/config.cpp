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
ConfigRead ConfigOnDisk(const BbsConfigValues& lastSeen) {
  if (!FileExists(kConfigFileName)) return {lastSeen, std::nullopt};
  std::string text = SettledConfigText();
  try {
    return {ParseConfig(text), std::move(text)};
  } catch (const RuntimeError& error) {
    if (error.code != kErrorInvalidNumber) throw;
    return {lastSeen, std::move(text)};
  }
}

// A value of config that differs from the file as this run last saw it is
// one this run set.
ConfigValuesSet ValuesSet(const BbsConfigValues& config, const BbsConfigValues& seen) {
  ConfigValuesSet set;
  if (config.BbsName != seen.BbsName) set.BbsName = config.BbsName;
  if (config.MaxGamesPerDay != seen.MaxGamesPerDay) set.MaxGamesPerDay = config.MaxGamesPerDay;
  if (config.GracePeriod != seen.GracePeriod) set.GracePeriod = config.GracePeriod;
  if (config.CurrentDay != seen.CurrentDay) set.CurrentDay = config.CurrentDay;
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

// Past this many reads that the game's writes overtook, the last is
// written as it is.
constexpr int kMostSaveTries = 50;

// The values worked out from the file as it is read, written only over
// that very text: where the game has written since, read and work out again.
BbsConfigValues SaveOverDisk(const BbsConfigValues& lastSeen,
                             const std::function<BbsConfigValues(const BbsConfigValues&)>& from) {
  for (int tries = 1;; ++tries) {
    const ConfigRead disk = ConfigOnDisk(lastSeen);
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

BbsConfigValues LoadConfig(FilesMemory& files) {
  if (!FileExists(kConfigFileName)) ReplaceFile(kConfigFileName, TextAsBytes(kCreatedConfig));
  files.config = ParseConfig(SettledConfigText());
  return files.config;
}

BbsConfigValues SaveConfig(const BbsConfigValues& config, FilesMemory& files) {
  const ConfigValuesSet set = ValuesSet(config, files.config);
  files.config = SaveOverDisk(
      files.config, [&set](const BbsConfigValues& onDisk) { return MergeConfig(onDisk, set); });
  return files.config;
}

std::string ConfigTextWithDay(std::int16_t day) {
  BbsConfigValues values = PeekConfig();
  values.CurrentDay = day;
  return ConfigText(values);
}

void AdoptWrittenConfig(BbsConfigValues& config, FilesMemory& files, std::string_view text) {
  const BbsConfigValues written = ParseConfig(text);
  config = MergeConfig(written, ValuesSet(config, files.config));
  config.CurrentDay = written.CurrentDay;
  files.config = written;
}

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

std::int16_t CurrentDayNow(const BbsConfigValues& config, const FilesMemory& files) {
  if (config.CurrentDay != files.config.CurrentDay) return config.CurrentDay;
  return ConfigOnDisk(files.config).values.CurrentDay;
}

std::string FormatExponentReal(double value) {
  if (value == 0.0) value = 0.0;  // no "-0"
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "% .10E", value);  // a blank where no sign
  return buffer;
}
