// What each command of the command line adds to the one table of commands
// (command_line.cpp): its options on the parser, and what runs it. The
// runner does the rest for every command alike: --json and --wait where the
// table says, the game directory opened before a command that writes, the
// output flushed and checked, and every failure reported in one place.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/team/files_memory.h"

namespace CLI {
class App;
}

// The exit statuses, apart for a script to tell (sysexits.h where one fits).
inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;      // check found one; the reset's check refused
inline constexpr int kExitUsage = 2;        // the command line, and nothing else
inline constexpr int kExitBadInput = 65;    // EX_DATAERR: an invalid import, a file that is no team
inline constexpr int kExitNoInput = 66;     // EX_NOINPUT: no such team file or input file
inline constexpr int kExitInternal = 70;    // EX_SOFTWARE: an exception nobody expected
inline constexpr int kExitCannotCreate = 73;  // EX_CANTCREAT: new onto an existing name
inline constexpr int kExitOutput = 74;      // EX_IOERR: standard output could not be written
// 75 (kExitDirectoryBusy) when another run holds the directory; otherwise
// the run-time error's own number (5, 100, 101, 106).

// The one way a command fails: the lines for standard error (the runner
// puts "stumpmaint: " before each) and the exit status. A status of
// kExitUsage adds the hint to the help.
struct CommandFailure : std::runtime_error {
  CommandFailure(int exitStatus, const std::string& message)
      : std::runtime_error(message), status(exitStatus) {}
  int status;
};
inline CommandFailure UsageFailure(const std::string& message) {
  return CommandFailure(kExitUsage, message);
}

// What the runner hands a command's body.
struct CommandContext {
  bool json = false;  // --json: one JSON document instead of the text
  // Opening the game directory finished a complete reset cut short.
  bool finishedReset = false;
  // The run's memory of the files and its notes, for the length of the run.
  FilesMemory* files = nullptr;
  // CONFIG.PVL as opening the game directory read it (a run that writes).
  BbsConfigValues config;
};

// Filled in by a command's Add function once its line is parsed.
struct CommandRun {
  std::function<int(const CommandContext&)> body;
  // For a command that may write: whether this line writes (config, length
  // and team write only when given options). Empty: it writes.
  std::function<bool()> writes;
  // What must hold before the directory is even locked (the reset's check,
  // so that a refused reset creates nothing, not even CONFIG.PVL).
  std::function<void()> beforeSetup;
  // Opens the files the line names outside the game directory (import's
  // input, export -o) as the invoking user: run before the directory's
  // owner's identity is taken.
  std::function<void()> openNamedFiles;
  // For a command that may write: the files this line works on, whose
  // journals opening the directory recovers (CONFIG.PVL always). Empty:
  // the whole directory.
  std::function<std::vector<std::string>()> touches;
};

using AddCommand = void (*)(CLI::App& command, CommandRun& run);
void AddListCommand(CLI::App& command, CommandRun& run);
void AddShowCommand(CLI::App& command, CommandRun& run);
void AddCheckCommand(CLI::App& command, CommandRun& run);
void AddExportCommand(CLI::App& command, CommandRun& run);
void AddImportCommand(CLI::App& command, CommandRun& run);
void AddResetCommand(CLI::App& command, CommandRun& run);
void AddRestoreCommand(CLI::App& command, CommandRun& run);
void AddConfigCommand(CLI::App& command, CommandRun& run);
void AddLengthCommand(CLI::App& command, CommandRun& run);
void AddTeamCommand(CLI::App& command, CommandRun& run);
void AddNewCommand(CLI::App& command, CommandRun& run);

// The real name of the team file NAME denotes in the current directory: a
// usage failure when NAME is no DOS file name, kExitNoInput "NAME: no such
// team file" when there is no such ordinary file.
std::string RealFileName(const std::string& name);
// A usage failure unless NAME is a DOS file name.
void RequireDosName(const std::string& name);
// What the command line says of a .DAT file that holds no team.
inline constexpr std::string_view kNotATeam = "not a team file";
// The failure of a named team file that does not exist.
CommandFailure NoSuchTeamFile(const std::string& name);
// The failure of a named file that holds no team.
CommandFailure NotATeamFile(const std::string& name);
