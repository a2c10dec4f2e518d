#include "cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/files/file_rules.h"
#include "core/reset/reset_journal.h"
#include "core/files/runtime_error.h"
#include "core/files/system_calls.h"

namespace {

// What the runner does for a command besides running it.
enum CommandFlags : unsigned {
  kPrintsJson = 1,  // takes --json
  kMayWrite = 2,    // takes --wait; opens the game directory before a run that writes
};

// Ties a command's name to its help summary, the runner's flags and the function that adds its
// options and fills in its CommandRun.
struct CommandEntry {
  const char* name;
  const char* summary;
  unsigned flags;
  AddCommand add;
};

constexpr CommandEntry kCommands[] = {
    {"list", "List the team files with their teams", kPrintsJson, AddListCommand},
    {"show", "Print a team's batting and bowling tables", kPrintsJson, AddShowCommand},
    {"check", "Check the squad and the file of each team (every team by default)", kPrintsJson,
     AddCheckCommand},
    {"export", "Print a team file as JSON", 0, AddExportCommand},
    {"import", "Write a team file whole from the JSON that export printed", kMayWrite,
     AddImportCommand},
    {"reset", "The complete game reset: state files, SYSTEM.PVL, every team, day 0",
     kPrintsJson | kMayWrite, AddResetCommand},
    {"restore", "Put a reset's backup back, or list the backups", kPrintsJson | kMayWrite,
     AddRestoreCommand},
    {"config", "Print CONFIG.PVL's values, or set the BBS name and day limits",
     kPrintsJson | kMayWrite, AddConfigCommand},
    {"length", "Print the game length, or set normal or championship mode",
     kPrintsJson | kMayWrite, AddLengthCommand},
    {"team", "Print or set a team's manager, games left, last day and never-delete mark",
     kPrintsJson | kMayWrite, AddTeamCommand},
    {"new", "Create a team of empty player slots (quick creation)", kPrintsJson | kMayWrite,
     AddNewCommand},
};

const CommandEntry* FindCommand(std::string_view name) {
  // The match is exact, including case. The pointer leads into the constant table and so stays
  // valid for the whole run.
  for (const CommandEntry& entry : kCommands)
    if (name == entry.name) return &entry;
  return nullptr;
}

std::string About() {
  return "Team maintenance utility of Stumpshire, the one-day cricket game.\n"
         "Run it in the game's directory: it creates, shows, edits and resets the\n"
         "team files (*.DAT), CONFIG.PVL and SYSTEM.PVL of the current directory.\n"
         "Without a COMMAND it runs on the 80x25 screen; with one it prints text.\n";
}

// Letters to change, add or drop to make one word the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // row[j] holds the distance between the letters of a handled so far and the first j letters of
  // b. One row is enough because diagonal saves the upper left value before it is overwritten.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The candidates are a letter dropped, a letter added, and a letter changed or matched. Two
      // swapped letters count as two edits: lsit is 2 away from list.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// " (did you mean 'X'?)" for the nearest of the words, if one is near.
std::string DidYouMean(std::string_view typed, const std::vector<std::string>& words) {
  const std::string* best = nullptr;
  std::size_t bestDistance = 3;  // further than 2 edits is no typo
  // A word must be strictly nearer to replace the best one, so the first of equally near words is
  // suggested.
  for (const std::string& word : words)
    if (const std::size_t d = EditDistance(typed, word); d < bestDistance) {
      best = &word;
      bestDistance = d;
    }
  return best ? " (did you mean '" + *best + "'?)" : "";
}

std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  // get_lnames gives long names without their dashes, so these are put back to match what was
  // typed. Short names are not suggested.
  for (const CLI::Option* option : command.get_options())
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  return names;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    // For the last word this is npos: substr then stops at the end of the text, and the next
    // search from npos ends the loop.
    const std::size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clips a text shorter than the prefix, so the two compare as unequal and nothing is read
  // past the end.
  return text.substr(0, prefix.size()) == prefix;
}

// The parser's message in the project's words. Only the forms its errors
// take in this command line are reworded; any other passes as it is.
std::string Reworded(const CLI::ParseError& error, const CLI::App* command) {
  std::string what = error.what();
  const std::string where = command ? std::string(command->get_name()) + ": " : "";
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    const std::size_t colon = what.find(": ");
    std::vector<std::string> extras = Words(what.substr(colon + 2));
    std::reverse(extras.begin(), extras.end());  // the parser lists them last first
    const std::string& first = extras.front();
    // An unknown option is compared without its value: --jsn=1 is cut to --jsn, which is one edit
    // from --json. Without a known command there is no list to suggest from.
    if (StartsWith(first, "-"))
      return where + "unknown option '" + first + "'" +
             (command ? DidYouMean(first.substr(0, first.find('=')), OptionNames(*command)) : "");
    return where + "unexpected argument '" + first + "'";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    const std::string name = what.substr(0, what.find(':'));
    // "At Most" in the parser's message means a repeated option; the other mismatches are told as
    // a missing value.
    if (what.find("At Most") != std::string::npos) return where + name + " is given more than once";
    return where + name + " needs a value";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error)) {  // only the flags convert
    // The option's name runs from the dashes to the next space or colon.
    const std::size_t name = what.find("--");
    return where + what.substr(name, what.find_first_of(" :", name) - name) + " takes no value";
  }
  // The ending has 12 characters. The size test comes first because the subtraction would wrap
  // around on a shorter message.
  if (dynamic_cast<const CLI::RequiredError*>(&error) && what.size() > 12 &&
      what.substr(what.size() - 12) == " is required")
    return where + what.substr(0, what.size() - 12) + " is missing";
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
    // The separator has 10 characters, so "A excludes B" becomes "A and B exclude each other".
    const std::size_t at = what.find(" excludes ");
    return where + what.substr(0, at) + " and " + what.substr(at + 10) + " exclude each other";
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error)) return what;  // "--OPTION: " and ours
  return where + what;
}

void ReportUsage(const std::string& message) {
  Complain(message);
  std::fputs("Try 'stumpmaint --help'.\n", stderr);
}

}  // namespace

int ReportFailure(const std::exception_ptr& thrown) {
  std::fflush(stdout);  // what was said before the failure comes first
  try {
    std::rethrow_exception(thrown);
  } catch (const CommandFailure& failure) {
    if (failure.status == kExitUsage)
      ReportUsage(failure.what());
    else
      Complain(failure.what());
    return failure.status;
  } catch (const RuntimeError& error) {
    // A full disk or quota is said in words and is an I/O error to a script.
    if (error.code == kErrorWriteFailed && (error.cause == ENOSPC || error.cause == EDQUOT)) {
      Complain(std::string(error.what()) + ": " + std::strerror(error.cause));
      return kExitOutput;
    }
    Complain(error.what());
    // A file gone while the command worked is a missing input, not a usage error.
    return error.code == kErrorFileNotFound ? kExitNoInput : error.code;
  } catch (const std::exception& error) {
    Complain(std::string("internal error: ") + error.what());
  } catch (...) {
    Complain("internal error");
  }
  return kExitInternal;
}

namespace {

// What a parsed command line runs.
struct ChosenCommand {
  // Stays null when the line names no command. The context and the wait time are shared objects
  // because options are bound to them while parsing, and the copy that runs later must see the
  // values parsed into them.
  const CommandEntry* entry = nullptr;
  std::shared_ptr<CommandRun> run;
  std::shared_ptr<CommandContext> context = std::make_shared<CommandContext>();
  std::shared_ptr<double> waitSeconds = std::make_shared<double>(0);
};

int RunChosen(const ChosenCommand& chosen) {
  // A command is over in moments: it reads the directory once.
  const OneListingPerRun oneListing;
  FilesMemory files;
  chosen.context->files = &files;
  UsePendingResetView(files.notes);
  try {
    if (chosen.run->openNamedFiles) chosen.run->openNamedFiles();
    if (const StartProblem problem = ActAsDirectoryOwner(); problem.status)
      throw CommandFailure(problem.status, problem.line);
    std::optional<GameDirectory> directory;  // held until the command is done
    if ((chosen.entry->flags & kMayWrite) && (!chosen.run->writes || chosen.run->writes())) {
      if (chosen.run->beforeSetup) chosen.run->beforeSetup();
      directory = OpenGameDirectoryToWrite(
          files, *chosen.waitSeconds,
          chosen.run->touches ? OnlyFiles(chosen.run->touches()) : WholeDirectory());
      chosen.context->finishedReset = directory->finishedReset.has_value();
      chosen.context->config = directory->config;
    }
    const int status = chosen.run->body(*chosen.context);
    FlushOutput();
    SayNotes(files);  // what a read of a pending reset had to say
    StopPendingResetView();  // the view's notes go with the run
    return status;
  } catch (...) {
    SayNotes(files);
    StopPendingResetView();
    return ReportFailure(std::current_exception());
  }
}

// Help and version: printed and checked as a command's output is.
int PrintAll(const std::string& text) {
  try {
    Print(text);
    FlushOutput();
    return kExitOk;
  } catch (...) {
    return ReportFailure(std::current_exception());
  }
}

// The program's own options, as they may be spelt before the command.
const std::vector<std::string> kGlobalOptions = {"-C", "--directory", "--help", "-h", "--version"};

bool IsDirectoryOption(std::string_view arg) { return arg == "-C" || arg == "--directory"; }

// -C DIR in any of its spellings: the word alone (its value follows), or
// with its value joined on.
bool IsGlobalOption(std::string_view arg) {
  return std::find(kGlobalOptions.begin(), kGlobalOptions.end(), arg) != kGlobalOptions.end() ||
         (StartsWith(arg, "-C") && arg.size() > 2) || StartsWith(arg, "--directory=");
}

// " (did you mean 'X'?)" for an option of the program the typed one is
// near: the same but for letter case, the start of a long one, or a typo.
std::string NearestGlobalOption(std::string_view typed) {
  const std::string name(typed.substr(0, typed.find('=')));
  for (const std::string& option : kGlobalOptions)
    if (UpperAscii(option) == UpperAscii(name) ||
        (StartsWith(name, "--") && name.size() > 3 && StartsWith(option, name)))
      return " (did you mean '" + option + "'?)";
  // One letter apart is any other letter: no hint there.
  return name.size() > 2 ? DidYouMean(name, kGlobalOptions) : "";
}

// Where the word that names the command stands in args: the first argument
// that is neither an option of the program nor -C's directory.
std::optional<std::size_t> CommandWordAt(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (IsDirectoryOption(arg)) {
      ++i;
      continue;
    }
    if (arg == "--") return i + 1 < args.size() ? std::optional(i + 1) : std::nullopt;
    if (!StartsWith(arg, "-") || arg == "-") return i;
  }
  return std::nullopt;
}

// -C DIR after the command is taken as if it stood before it, as git and
// make take it: moved to the front, up to a "--".
void MoveDirectoryOptionsFirst(std::vector<std::string>& args, std::size_t commandAt) {
  std::vector<std::string> moved;
  for (std::size_t i = commandAt + 1; i < args.size() && args[i] != "--";) {
    const std::string& arg = args[i];
    const bool joined = (StartsWith(arg, "-C") && arg.size() > 2) || StartsWith(arg, "--directory=");
    const std::size_t words = IsDirectoryOption(arg) && i + 1 < args.size() ? 2 : joined ? 1 : 0;
    if (words == 0) {
      ++i;
      continue;
    }
    moved.insert(moved.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i + words));
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i + words));
  }
  args.insert(args.begin(), moved.begin(), moved.end());
}

}  // namespace

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const CommandEntry& entry : kCommands) names.emplace_back(entry.name);
  return names;
}

Invocation ParseCommandLine(int argc, char** argv, std::string_view version) {
  // help [COMMAND] is --help said as a command: the line is parsed as that.
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::optional<std::size_t> commandAt = CommandWordAt(args);
  // An option before the command that is none of the program's: it is what
  // the sysop mistyped, not the word after it.
  for (std::size_t i = 0; i < commandAt.value_or(args.size()) && args[i] != "--"; ++i) {
    if (IsDirectoryOption(args[i])) {
      ++i;
      continue;
    }
    if (StartsWith(args[i], "-") && args[i] != "-" && !IsGlobalOption(args[i])) {
      ReportUsage("unknown option '" + args[i] + "'" + NearestGlobalOption(args[i]));
      return {kExitUsage, {}};
    }
  }
  if (commandAt) {
    MoveDirectoryOptionsFirst(args, *commandAt);
    auto at = args.begin() + static_cast<std::ptrdiff_t>(*CommandWordAt(args));
    if (*at == "help") {
      if (at + 1 == args.end()) {
        *at = "--help";
        at = args.end();
      } else if (at + 2 != args.end()) {
        ReportUsage("help takes one command at most");
        return {kExitUsage, {}};
      } else {
        std::iter_swap(at, at + 1);
        *(at + 1) = "--help";
      }
    }
    if (at != args.end() && !FindCommand(*at)) {
      ReportUsage("unknown command '" + *at + "'" + DidYouMean(*at, CommandNames()));
      return {kExitUsage, {}};
    }
  }

  CLI::App app(About() + "Version " + std::string(version), "stumpmaint");
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool showVersion = false;
  app.add_flag("--version", showVersion, "Print the version and exit");
  std::string dir;
  app.add_option("-C,--directory", dir, "Work in DIR instead of the current directory")
      ->type_name("DIR");
  app.require_subcommand(0, 1);
  app.footer("Run 'stumpmaint help COMMAND' for a command's options; see stumpmaint(1).\n");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");

  ChosenCommand chosen;
  for (const CommandEntry& entry : kCommands) {
    CLI::App* command = app.add_subcommand(entry.name, entry.summary);
    command->group("Commands");
    command->set_help_flag("-h,--help", "Print this help and exit");
    auto run = std::make_shared<CommandRun>();
    entry.add(*command, *run);
    if (entry.flags & kPrintsJson)
      command->add_flag("--json", chosen.context->json, "Print one JSON document instead of text");
    if (entry.flags & kMayWrite) AddWaitOption(*command, *chosen.waitSeconds);
    command->parse_complete_callback([&chosen, &entry, run] {
      chosen.entry = &entry;
      chosen.run = run;
    });
  }

  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as the parser takes them
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    const CLI::App* asked = nullptr;
    for (const CLI::App* command : app.get_subcommands())
      if (command->get_help_ptr()->count() > 0) asked = command;
    return {PrintAll(asked ? asked->help("stumpmaint") : app.help()), {}};
  } catch (const CLI::ParseError& error) {
    const std::vector<CLI::App*> given = app.get_subcommands();
    ReportUsage(Reworded(error, given.empty() ? nullptr : given.front()));
    return {kExitUsage, {}};
  }
  if (showVersion) {
    if (chosen.entry || !dir.empty()) {
      ReportUsage("--version takes nothing else");
      return {kExitUsage, {}};
    }
    return {PrintAll("stumpmaint " + std::string(version) + "\n"), {}};
  }
  if (const StartProblem problem = EnterGameDirectory(dir.empty() ? "." : dir); problem.status) {
    std::fprintf(stderr, "%s\n", problem.line.c_str());
    // A directory that cannot be entered is an input that is not there.
    return {problem.status == kExitNotPermitted ? problem.status : kExitNoInput, {}};
  }
  if (!chosen.entry) return {std::nullopt, {}};
  return {std::nullopt, [chosen] { return RunChosen(chosen); }};
}

std::string RealFileName(const std::string& name) {
  // The form is checked before the disk is searched, so a malformed name is a usage failure and a
  // well-formed but absent one a missing input. What comes back is the spelling found in the
  // directory.
  RequireDosName(name);
  const std::optional<std::string> real = FindDosFile(name);
  if (!real) throw NoSuchTeamFile(name);
  return *real;
}

void RequireDosName(const std::string& name) {
  if (!IsValidDosName(name)) throw UsageFailure("'" + name + "' is not a DOS file name");
}

CommandFailure NoSuchTeamFile(const std::string& name) {
  // Built and returned, not thrown, so the throw stands in the caller, as in RealFileName.
  return CommandFailure(kExitNoInput, name + ": no such team file");
}

CommandFailure NotATeamFile(const std::string& name) {
  // Has a status of its own, apart from the one for a missing file: here the file is there but
  // holds no team.
  return CommandFailure(kExitBadInput, name + ": " + std::string(kNotATeam));
}
