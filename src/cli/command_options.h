// The options the commands share: numbers and texts taken strictly from the
// command line, the lock wait, and the game directory opened for a run that
// writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/game_directory.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

// --wait SECONDS: a finite number of 0 to 86400, 5 unless given.
void AddWaitOption(CLI::App& command, double& seconds);

// An option of a whole number of least..most, written as one ("12", "-3";
// no blanks, fraction, exponent or other base); anything else is a usage
// error naming the range, which the help shows too. value stays empty when
// the option is not given.
CLI::Option* AddIntegerOption(CLI::App& command, const std::string& name,
                              std::optional<std::int16_t>& value, const std::string& help,
                              int least = 0, int most = 32767);

// An option of a text that code page 437 holds, at most maxLength
// characters, with no control character (nor a glyph the code page keeps
// in its control bytes, such as a line end); value holds its bytes.
CLI::Option* AddTextOption(CLI::App& command, const std::string& name,
                           std::optional<std::string>& value, std::size_t maxLength,
                           const std::string& help);

// The game directory opened for writing: the lock waited for that long,
// then the start-up of the interactive program. Another run holding it all
// the while is CommandFailure 75; a directory that cannot be locked is said
// on standard error, and the work goes on.
GameDirectory OpenGameDirectoryToWrite(FilesMemory& files, double waitSeconds,
                                       const RunScope& scope = WholeDirectory());

// The run's notes so far on standard error, in their order.
void SayNotes(FilesMemory& files);
