/*
 * Shared command-line options are built here in two passes over the same text: a validator first
 * decides whether it is acceptable and words the refusal, then the option's callback converts it
 * again and stores the result. Both passes go through the same helper for integers and for texts,
 * so what is accepted and what is stored cannot drift apart. Results are written through
 * references captured at set-up, so the caller's variables must outlive the parse. The rest serves
 * the run after parsing, taking the wait in seconds to open the game directory and passing the
 * gathered notes to standard error.
 */
#include "cli/command_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/text/cp437.h"
#include "core/reset/reset_journal.h"

namespace {

// least and most must themselves fit 16 bits, as the final cast relies on the range test.
std::optional<std::int16_t> StrictInteger(const std::string& text, int least, int most) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign
  if (begin == end || *begin == '+' || *begin == ' ') return std::nullopt;
  std::int32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Parsing in 32 bits lets 40000 be seen and refused; cast straight to 16 bits it would become
  // -25536. Text left over, as in "12x" or "1.5", leaves stop short of end.
  if (error != std::errc() || stop != end || value < least || value > most) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

// The text's bytes, or why it cannot be stored.
std::string ToCp437(const std::string& utf8, std::size_t maxLength, std::string& bytes) {
  const std::optional<std::string> cp437 = Utf8ToCp437Bytes(utf8);
  if (!cp437) return "is not UTF-8 text that code page 437 holds";
  // Without the cast, a signed char would make every byte from 0x80 up negative, and accented
  // letters would count as control characters.
  for (const char c : *cp437)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "has a control character";
  // Measured after conversion, so "é" counts as one although it is two bytes in UTF-8.
  if (cp437->size() > maxLength)
    return "is longer than " + std::to_string(maxLength) + " characters";
  bytes = *cp437;
  return {};
}

std::string Range(int least, int most) {
  return std::to_string(least) + " to " + std::to_string(most);
}

}  // namespace

void AddWaitOption(CLI::App& command, double& seconds) {
  // The default is set before parsing, since the callback runs only when the option is given.
  seconds = std::chrono::duration<double>(kDirectoryWait).count();
  command
      .add_option_function<std::string>(
          "--wait", [&seconds](const std::string& text) { seconds = std::stod(text); },
          "Wait this long, 0 to 86400, for another stumpmaint to leave the directory "
          "(default 5)")
      ->type_name("SECONDS")
      ->check(CLI::Validator(
          [](std::string& text) {
            // Digits and a point only: strtod alone would take "nan", "inf",
            // blanks, exponents and hex.
            const bool plain = !text.empty() && text.find_first_not_of("0123456789.") ==
                                                    std::string::npos;
            char* end = nullptr;
            const double value = plain ? std::strtod(text.c_str(), &end) : -1;
            // "1.2.3" stops at its second point and "." converts nothing, so end gives both away.
            // No lower bound is tested because a minus sign is already refused.
            if (!plain || end != text.c_str() + text.size() || value > 86400)
              return "'" + text + "' is not a number of seconds of 0 to 86400";
            return std::string();
          },
          ""));
}

CLI::Option* AddIntegerOption(CLI::App& command, const std::string& name,
                              std::optional<std::int16_t>& value, const std::string& help,
                              int least, int most) {
  return command
      .add_option_function<std::string>(
          name,
          [&value, least, most](const std::string& text) {
            value = StrictInteger(text, least, most);
          },
          help + " (" + Range(least, most) + ")")
      ->type_name("N")
      ->check(CLI::Validator(
          [least, most](std::string& text) {
            return StrictInteger(text, least, most)
                       ? std::string()
                       : "'" + text + "' is not a whole number of " + Range(least, most);
          },
          ""));
}

CLI::Option* AddTextOption(CLI::App& command, const std::string& name,
                           std::optional<std::string>& value, std::size_t maxLength,
                           const std::string& help) {
  return command
      .add_option_function<std::string>(
          name,
          [&value, maxLength](const std::string& text) {
            std::string bytes;
            // The reason is ignored because the validator below has already passed this text.
            ToCp437(text, maxLength, bytes);
            value = bytes;
          },
          help)
      ->type_name("TEXT")
      ->check(CLI::Validator(
          [maxLength](std::string& text) {
            std::string bytes;
            const std::string why = ToCp437(text, maxLength, bytes);
            return why.empty() ? why : "'" + text + "' " + why;
          },
          ""));
}

void SayNotes(FilesMemory& files) {
  for (const std::string& line : files.notes.Take()) Complain(line);
}

GameDirectory OpenGameDirectoryToWrite(FilesMemory& files, double waitSeconds,
                                       const RunScope& scope) {
  GameDirectory directory;
  try {
    directory = OpenGameDirectory(files,
                                  std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::duration<double>(waitSeconds)),
                                  scope);
  } catch (...) {
    // Notes gathered before the failure are said here, ahead of the report of the exception
    // itself.
    SayNotes(files);
    throw;
  }
  SayNotes(files);
  // Only Busy ends the run; any other status goes back to the caller in the result.
  if (directory.status == GameDirectoryStatus::Busy)
    throw CommandFailure(kExitDirectoryBusy, GameDirectoryNote(directory.status));
  return directory;
}
