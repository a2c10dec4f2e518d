// stumpmaint: the sysop's team maintenance utility, run in the game's
// directory.
#include <cstdio>
#include <exception>
#include <string>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "console/console.h"
#include "console/terminal.h"
#include "core/files/file_rules.h"
#include "core/game_directory.h"
#include "core/reset/reset_journal.h"
#include "core/files/runtime_error.h"
#include "shell/main_menu.h"

namespace {

// The report must land on the normal screen, not on the program's alternate
// one, and below what the steps before the failure drew, not below the
// screen of the last key wait.
void LeaveScreens() {
  PresentScreen();
  RestoreTerminal();
}

int ReportRuntimeError(const RuntimeError& error) {
  std::printf("%s\n", error.what());
  std::fflush(stdout);
  return error.code;
}

// The interactive run: the terminal, then the game directory, then the
// screens. The files' notes keep what is to be said on standard error once
// the terminal is back.
int RunInteractive(FilesMemory& files) {
  try {
    // The terminal before any file: a run that cannot draw must leave the
    // directory as it found it. A signal needs no cleanup of files: a save
    // it cuts short leaves a journal, which the next run recovers.
    TerminalSession terminal;
    try {
      if (const StartProblem problem = ActAsDirectoryOwner(); problem.status) {
        RestoreTerminal();
        std::fprintf(stderr, "%s\n", problem.line.c_str());
        return problem.status;
      }
      UsePendingResetView(files.notes);  // for reads before the reset is finished
      const GameDirectory directory = OpenGameDirectory(files);
      if (directory.status == GameDirectoryStatus::Busy) {
        files.notes.Add(GameDirectoryNote(directory.status));
        return kExitDirectoryBusy;
      }
      RunUtility(files, directory.config);
    } catch (const RuntimeError& error) {
      LeaveScreens();
      return ReportRuntimeError(error);
    } catch (const std::exception& error) {
      LeaveScreens();
      std::fprintf(stderr, "stumpmaint: internal error: %s\n", error.what());
      return kExitInternal;
    }
  } catch (const RuntimeError& error) {
    return ReportRuntimeError(error);
  } catch (const TerminalUnusable& error) {
    std::fprintf(stderr, "stumpmaint: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stumpmaint: internal error: %s\n", error.what());
    return kExitInternal;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Invocation invocation = ParseCommandLine(argc, argv, STUMP_VERSION);
  if (invocation.exitStatus) return *invocation.exitStatus;
  if (invocation.command) return invocation.command();
  FilesMemory files;
  const int code = RunInteractive(files);
  for (const std::string& line : files.notes.Take()) std::fprintf(stderr, "%s\n", line.c_str());
  return code;
}
