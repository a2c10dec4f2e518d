// What each command adds to the command line. A command's Add function
// declares its subcommand and options; once the line is parsed, `chosen`
// holds what runs the command that was given.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace CLI {
class App;
}

struct ChosenCommand {
  std::function<int()> run;
  // Opens the files the line names outside the game directory (import's
  // input, export -o) as the invoking user: run before the directory's
  // owner's identity is taken.
  std::function<void()> openNamedFiles;
  ChosenCommand& operator=(std::function<int()> command) {
    run = std::move(command);
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(run); }
};

void AddListCommand(CLI::App& app, ChosenCommand& chosen);
void AddShowCommand(CLI::App& app, ChosenCommand& chosen);
void AddCheckCommand(CLI::App& app, ChosenCommand& chosen);
void AddExportCommand(CLI::App& app, ChosenCommand& chosen);
void AddImportCommand(CLI::App& app, ChosenCommand& chosen);
void AddResetCommand(CLI::App& app, ChosenCommand& chosen);
void AddConfigCommand(CLI::App& app, ChosenCommand& chosen);
void AddLengthCommand(CLI::App& app, ChosenCommand& chosen);
void AddTeamCommand(CLI::App& app, ChosenCommand& chosen);
void AddNewCommand(CLI::App& app, ChosenCommand& chosen);

// A command line that is valid to the parser but not to the command (a
// name that is no DOS file name): exit 2 with the message.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The real name of the file NAME denotes in the current directory:
// UsageError when NAME is no DOS file name, run-time error 2 when there is
// no such ordinary file.
std::string RealFileName(const std::string& name);
