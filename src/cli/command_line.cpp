#include "cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "core/dos_files.h"
#include "core/file_rules.h"
#include "core/runtime_error.h"

namespace {

std::string About() {
  return "Team maintenance utility of Stumpshire, the one-day cricket game.\n"
         "Run it in the game's directory: it creates, shows, edits and resets the\n"
         "team files (*.DAT), CONFIG.PVL and SYSTEM.PVL of the current directory.\n"
         "Without a COMMAND it runs on the 80x25 screen; with one it prints text.\n";
}

Invocation UsageFailure(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "stumpmaint: %s\n%s", message.c_str(), app.help().c_str());
  return {kExitUsage, {}};
}

}  // namespace

std::string RealFileName(const std::string& name) {
  if (!IsValidDosName(name)) throw UsageError("'" + name + "' is not a DOS file name");
  const std::optional<std::string> real = FindDosFile(name);
  if (!real) throw RuntimeError(kErrorFileNotFound, "open " + name);
  return *real;
}

Invocation ParseCommandLine(int argc, char** argv, std::string_view version) {
  CLI::App app(About() + "Version " + std::string(version), "stumpmaint");
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool showVersion = false;
  app.add_flag("--version", showVersion, "Print the version and exit");
  std::string dir;
  app.add_option("-C", dir, "Work in DIR instead of the current directory")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
      ->type_name("DIR");
  app.require_subcommand(0, 1);
  app.footer("Run 'stumpmaint COMMAND --help' for a command's options; see stumpmaint(1).");

  ChosenCommand chosen;
  AddListCommand(app, chosen);
  AddShowCommand(app, chosen);
  AddCheckCommand(app, chosen);
  AddExportCommand(app, chosen);
  AddImportCommand(app, chosen);
  AddResetCommand(app, chosen);
  AddConfigCommand(app, chosen);
  AddLengthCommand(app, chosen);
  AddTeamCommand(app, chosen);
  AddNewCommand(app, chosen);
  for (CLI::App* command : app.get_subcommands({}))
    command->set_help_flag("-h,--help", "Print this help and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    if (showVersion) return UsageFailure(app, "--help and --version exclude each other");
    std::fputs(app.help().c_str(), stdout);
    return {kExitOk, {}};
  } catch (const CLI::ParseError& error) {
    return UsageFailure(app, error.what());
  }
  if (showVersion) {
    if (chosen || !dir.empty()) return UsageFailure(app, "--version takes nothing else");
    std::printf("stumpmaint %.*s\n%s", static_cast<int>(version.size()), version.data(),
                About().c_str());
    return {kExitOk, {}};
  }
  if (const StartProblem problem = EnterGameDirectory(dir.empty() ? "." : dir); problem.status) {
    std::fprintf(stderr, "%s\n", problem.line.c_str());
    return {problem.status, {}};
  }
  if (!chosen) return {};
  return {std::nullopt, [chosen = std::move(chosen)] {
            if (chosen.openNamedFiles) chosen.openNamedFiles();
            if (const StartProblem problem = ActAsDirectoryOwner(); problem.status)
              throw CommandFailure(problem.status, problem.line);
            return chosen.run();
          }};
}

int RunCommand(const std::function<int()>& command) {
  try {
    const int status = command();
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "stumpmaint: cannot write the output: %s\n", std::strerror(errno));
      return kExitInternal;
    }
    return status;
  } catch (const CommandFailure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", failure.what());
    return failure.status;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "stumpmaint: %s\n", error.what());
    return kExitUsage;
  } catch (const RuntimeError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "Runtime error %d at %s\n", error.code, error.location.c_str());
    return error.code;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stumpmaint: internal error: %s\n", error.what());
    return kExitInternal;
  } catch (...) {
    std::fputs("stumpmaint: internal error\n", stderr);
    return kExitInternal;
  }
}
