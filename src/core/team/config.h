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
#include "core/team/files_memory.h"

// CONFIG.PVL as the game leaves it once its rewrite is done: five lines,
// the last ended. A shorter text may be one the game is writing: no base
// for a save until it stays so (core/files/settled_text.h).
bool IsWholeConfigText(std::string_view text);

// Creates CONFIG.PVL with the defaults when missing, then reads it; the
// files' memory keeps what it read. A number field that is not a number is
// run-time error 106.
BbsConfigValues LoadConfig(FilesMemory& files);
// Writes each value of config that differs from what this run last read or
// wrote, the rest as the file holds them at that moment; returns what it
// wrote, which the files' memory keeps.
BbsConfigValues SaveConfig(const BbsConfigValues& config, FilesMemory& files);
// CONFIG.PVL's text as PeekConfig reads it, with CurrentDay set: what the
// complete reset writes. A number field that is not a number: error 106.
std::string ConfigTextWithDay(std::int16_t day);
// config once CONFIG.PVL holds the text (the complete reset's): its
// CurrentDay, and every other value config set still pending for the quit.
void AdoptWrittenConfig(BbsConfigValues& config, FilesMemory& files, std::string_view text);

// The day an end day is counted from: config's, where it set one, else the
// file's at this moment.
std::int16_t CurrentDayNow(const BbsConfigValues& config, const FilesMemory& files);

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
