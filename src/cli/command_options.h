// What the writing commands share: the lock wait, numbers and texts taken
// strictly from the command line, and the game directory opened for a run
// that writes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/game_directory.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

// A command that cannot go on for a reason other than its command line:
// the message as it stands on standard error, and the exit status.
struct CommandFailure : std::runtime_error {
  CommandFailure(int exitStatus, const std::string& message)
      : std::runtime_error(message), status(exitStatus) {}
  int status;
};

// --wait SECONDS, 5 unless given.
std::shared_ptr<double> AddWaitOption(CLI::App& command);

// An option of a whole number of -32768..32767, written as one ("12",
// "-3"; no blanks, fraction, exponent or other base); anything else is a
// usage error. value stays empty when the option is not given.
CLI::Option* AddIntegerOption(CLI::App& command, const std::string& name,
                              std::optional<std::int16_t>& value, const std::string& help);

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
GameDirectory OpenForWriting(double waitSeconds);

// The complete reset's notes (core/reset_journal.h) on standard error.
void SayResetNotes();
