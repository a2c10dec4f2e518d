#include "cli/command_options.h"

#include "core/reset_journal.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "console/cp437.h"
#include "core/reset_journal.h"

namespace {

std::optional<std::int16_t> StrictInteger(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign
  if (begin == end || *begin == '+' || *begin == ' ') return std::nullopt;
  std::int32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end || value < -32768 || value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

// The text's bytes, or why it cannot be stored.
std::string ToCp437(const std::string& utf8, std::size_t maxLength, std::string& bytes) {
  const std::optional<std::string> cp437 = Utf8ToCp437Bytes(utf8);
  if (!cp437) return "is not UTF-8 text that code page 437 holds";
  for (const char c : *cp437)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "has a control character";
  if (cp437->size() > maxLength)
    return "is longer than " + std::to_string(maxLength) + " characters";
  bytes = *cp437;
  return {};
}

}  // namespace

std::shared_ptr<double> AddWaitOption(CLI::App& command) {
  auto seconds = std::make_shared<double>(
      std::chrono::duration<double>(kDirectoryWait).count());
  command
      .add_option("--wait", *seconds,
                  "Wait this long for another stumpmaint to leave the directory (default 5)")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.0, 86400.0).description(""));
  return seconds;
}

CLI::Option* AddIntegerOption(CLI::App& command, const std::string& name,
                              std::optional<std::int16_t>& value, const std::string& help) {
  return command
      .add_option_function<std::string>(
          name, [&value](const std::string& text) { value = StrictInteger(text); }, help)
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& text) {
            return StrictInteger(text) ? std::string()
                                       : "'" + text + "' is not a whole number of -32768..32767";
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

void SayResetNotes() {
  for (const std::string& line : TakeResetNotes()) std::fprintf(stderr, "%s\n", line.c_str());
}

GameDirectory OpenForWriting(double waitSeconds) {
  GameDirectory directory;
  try {
    directory = OpenGameDirectory(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(waitSeconds)));
  } catch (...) {
    SayResetNotes();
    throw;
  }
  SayResetNotes();
  const std::string note = GameDirectoryNote(directory.status);
  if (directory.status == GameDirectoryStatus::Busy) throw CommandFailure(kExitDirectoryBusy, note);
  for (const std::string& line : directory.recoveryNotes) std::fprintf(stderr, "%s\n", line.c_str());
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  if (directory.finishedReset)
    std::fprintf(stderr, "%s\n", FinishedResetNote(*directory.finishedReset).c_str());
  return directory;
}
