// stumpmaint: the sysop's team maintenance utility, run in the game's
// directory.
#include <cstdio>
#include <exception>

#include "cli/command_line.h"
#include "console/terminal.h"
#include "core/dos_files.h"
#include "core/runtime_error.h"
#include "shell/main_menu.h"

namespace {

int ReportRuntimeError(const RuntimeError& error) {
  std::printf("Runtime error %d at %s\n", error.code, error.location.c_str());
  std::fflush(stdout);
  return error.code;
}

}  // namespace

int main(int argc, char** argv) {
  const Invocation invocation = ParseCommandLine(argc, argv, STUMP_VERSION);
  if (invocation.exitStatus) return *invocation.exitStatus;
  if (invocation.command) return RunCommand(invocation.command);
  try {
    // The terminal before any file: a run that cannot draw must leave the
    // directory as it found it.
    SetInterruptHook(&RemovePendingTempFile);
    TerminalSession terminal;
    try {
      RunUtility();
    } catch (const RuntimeError& error) {
      // The report must land on a normal screen, not inside the curses one.
      RestoreTerminal();
      return ReportRuntimeError(error);
    } catch (const std::exception& error) {
      RestoreTerminal();
      std::fprintf(stderr, "stumpmaint: %s\n", error.what());
      return 1;
    }
  } catch (const RuntimeError& error) {
    return ReportRuntimeError(error);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stumpmaint: %s\n", error.what());
    return 1;
  }
  return 0;
}
