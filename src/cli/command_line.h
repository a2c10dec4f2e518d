// The command line: `stumpmaint [-C DIR] [COMMAND [OPTIONS] [ARGS]]`. Without
// a command the interactive program runs; a command runs without a screen,
// prints UTF-8 text and ends with one of the statuses below.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;   // check found one
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadInput = 65;  // an import file that is not valid
inline constexpr int kExitInternal = 70;  // an exception nobody expected
// 75 when another run holds the directory (kExitDirectoryBusy); otherwise
// the run-time error's number (2, 5, 100, 101, 106).

struct Invocation {
  std::optional<int> exitStatus;  // set: all is done (help, version, a usage error)
  std::function<int()> command;   // empty with no exitStatus: the interactive program
};

// Parses, then enters -C's directory (or the current one) once the whole
// line is valid. The command it returns opens the files the line names,
// then takes the directory owner's identity (file_rules.h), then runs.
Invocation ParseCommandLine(int argc, char** argv, std::string_view version);

// Runs a command: a run-time error reported as the interactive program
// does, but on standard error; any other exception is an internal error.
int RunCommand(const std::function<int()>& command);
