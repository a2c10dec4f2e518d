// The command line: `stumpmaint [-C DIR] [COMMAND [OPTIONS] [ARGS]]`. Without
// a command the interactive program runs; a command runs without a screen,
// prints UTF-8 text (or JSON) and ends with one of the statuses of
// cli/commands.h.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Invocation {
  std::optional<int> exitStatus;  // set: all is done (help, version, a usage error)
  std::function<int()> command;   // empty with no exitStatus: the interactive program
};

// Parses, then enters -C's directory (or the current one) once the whole
// line is valid. The command, when there is one, runs the whole way: the
// files the line names opened, the directory owner's identity taken
// (file_rules.h), the game directory opened if it writes, the body, the
// output flushed, any failure reported.
Invocation ParseCommandLine(int argc, char** argv, std::string_view version);

// Says on standard error what a command threw, once, and gives its exit
// status: a CommandFailure's own, a run-time error's number (2, a file gone
// meanwhile, is kExitNoInput), anything else kExitInternal.
int ReportFailure(const std::exception_ptr& thrown);

// The commands' names, in the order the help lists them.
std::vector<std::string> CommandNames();
