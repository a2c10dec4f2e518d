// CONFIG.PVL: the board-wide settings shared with the game. Read once at
// start-up, written at an orderly quit, where the game may have moved
// CurrentDay on meanwhile: each value this run did not set is written as the
// file holds it at that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/dos_names.h"  // kConfigFileName, kChampionshipFileName
#include "core/record/team_record.h"


struct BbsConfigValues {
  std::string BbsName = "Your BBS Name";  // at most 255 characters
  std::int16_t MaxGamesPerDay = 0;
  std::int16_t GracePeriod = 0;
  std::int16_t CurrentDay = 0;
  Real6 CarriedValue;  // read at start-up, written back unchanged
};

// CONFIG.PVL at quit: each value this run set, the rest as the file holds
// them now (the game moves CurrentDay on meanwhile).
struct ConfigValuesSet {
  std::optional<std::string> BbsName;
  std::optional<std::int16_t> MaxGamesPerDay;
  std::optional<std::int16_t> GracePeriod;
  std::optional<std::int16_t> CurrentDay;
  std::optional<Real6> CarriedValue;
};
BbsConfigValues MergeConfig(const BbsConfigValues& onDisk, const ConfigValuesSet& set);

extern BbsConfigValues& BbsConfig;
// BbsConfig, and what CONFIG.PVL remembers of this run, as at the start.
void ResetConfigState();

// CONFIG.PVL as the game leaves it once its rewrite is done: five lines,
// the last ended. A shorter text may be one the game is writing: no base
// for a save until it stays so (core/files/settled_text.h).
bool IsWholeConfigText(std::string_view text);

// Creates CONFIG.PVL with the defaults when missing, then reads it. A number
// field that is not a number is run-time error 106.
void LoadConfig();
void SaveConfig();
// CONFIG.PVL's text as PeekConfig reads it, with CurrentDay set: what the
// complete reset writes. A number field that is not a number: error 106.
std::string ConfigTextWithDay(std::int16_t day);
// This run's values once CONFIG.PVL holds the text (the complete reset's),
// with every value this run set still pending for the quit.
void AdoptWrittenConfig(std::string_view text);

// The day an end day is counted from: this run's, where it set one, else
// the file's at this moment.
std::int16_t CurrentDayNow();

// What LoadConfig would read, through any pending journal, creating
// nothing: where CONFIG.PVL is missing, the values it would be created with.
BbsConfigValues PeekConfig();

// A settings file's bytes as the game will read them (through a pending
// journal), the file found by its DOS name in any case; none when missing.
// Every read of CONFIG.PVL or SYSTEM.PVL by name goes through here or
// through dos_files, never by the literal name.
std::optional<std::vector<std::uint8_t>> PeekSettingsFile(std::string_view name);

// The 17-character exponent form the quit writes (" 0.0000000000E+00").
std::string FormatExponentReal(double value);
