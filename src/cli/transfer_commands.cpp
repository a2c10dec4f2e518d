#include "cli/transfer_commands.h"

#include <fcntl.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "cli/command_line.h"
#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/team_json.h"
#include "core/directory_lock.h"
#include "core/dos_files.h"
#include "core/file_rules.h"
#include "core/journal.h"
#include "core/runtime_error.h"
#include "core/team_file.h"

namespace {

int RunExport(const std::string& name, const std::string& output, Descriptor& file) {
  const std::string real = RealFileName(name);
  std::uint64_t length = 0;
  const std::vector<std::uint8_t> bytes = ReadThroughJournal(real, &length);
  if (!HoldsTeam(bytes)) {
    std::fprintf(stderr, "stumpmaint: %s: not a team file\n", name.c_str());
    return kExitProblem;
  }
  // A read takes at most the 16 records a team holds.
  const std::uint64_t past = length > bytes.size() ? (length - bytes.size()) / kTeamRecordSize : 0;
  if (past > 0)
    std::fprintf(stderr, "stumpmaint: %s: the %llu records past the 16th are left out\n",
                 name.c_str(), static_cast<unsigned long long>(past));
  if (const std::size_t torn = bytes.size() % kTeamRecordSize; torn != 0)
    std::fprintf(stderr, "stumpmaint: %s: the %zu bytes past the last whole record are left out\n",
                 name.c_str(), torn);
  const std::string text = EncodeTeamJson(bytes, real);
  if (output.empty() || output == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  }
  const std::span<const std::uint8_t> bytesOut(reinterpret_cast<const std::uint8_t*>(text.data()),
                                               text.size());
  // Emptied only now: a failed export leaves the last backup as it was.
  if (!file || !Truncate(file, 0) || !WriteAll(file, bytesOut) || !Close(file))
    throw RuntimeError(kErrorWriteFailed, "write " + output);
  return kExitOk;
}

bool NamesAFile(const std::string& path) { return !path.empty() && path != "-"; }

// Opened before the identity changes, read after.
std::string ReadInput(const std::string& file, const Descriptor& opened) {
  std::ostringstream text;
  if (!NamesAFile(file)) {
    text << std::cin.rdbuf();
    return text.str();
  }
  std::vector<std::uint8_t> bytes;
  if (!opened || !ReadUpTo(opened, bytes, SIZE_MAX))
    throw RuntimeError(kErrorFileNotFound, "open " + file);
  return std::string(bytes.begin(), bytes.end());
}

int RunImport(const std::string& file, const Descriptor& opened, const std::string& name,
              double waitSeconds) {
  if (!IsValidDosName(name)) throw UsageError("'" + name + "' is not a DOS file name");
  const ImportResult result = ImportTeam(ReadInput(file, opened), name,
                                         std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::duration<double>(waitSeconds)));
  if (result.status != kExitOk)
    std::fprintf(stderr, "stumpmaint: %s\n",
                 (result.status == kExitBadInput ? (file + ": ") : std::string())
                     .append(result.message)
                     .c_str());
  return result.status;
}

}  // namespace

ImportResult ImportTeam(std::string_view text, const std::string& name,
                        std::chrono::milliseconds wait) {
  const DecodedTeam team = DecodeTeamJson(text);
  if (!team.ok()) return {kExitBadInput, team.error};
  const DirectoryLock lock = AcquireDirectoryLock(".", wait);
  if (lock.state == DirectoryLockState::HeldByAnother)
    return {kExitDirectoryBusy, GameDirectoryNote(GameDirectoryStatus::Busy)};
  // A restore: the file becomes what the JSON says, whatever it held.
  ReplaceFile(name, team.bytes);
  return {};
}

void AddExportCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command = app.add_subcommand("export", "Print a team file as JSON");
  auto name = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  command->add_option("NAME", *name, "The team file, e.g. LIONS.DAT")->type_name("")->required();
  command->add_option("-o,--output", *output, "Write the JSON into FILE (- for standard output)")
      ->type_name("FILE");
  auto file = std::make_shared<Descriptor>();
  command->callback([&chosen, name, output, file] {
    chosen = [name, output, file] { return RunExport(*name, *output, *file); };
    chosen.openNamedFiles = [output, file] {
      if (NamesAFile(*output)) *file = OpenNamedFile(*output, O_WRONLY | O_CREAT);
    };
  });
}

void AddImportCommand(CLI::App& app, ChosenCommand& chosen) {
  CLI::App* command =
      app.add_subcommand("import", "Write a team file whole from the JSON that export printed");
  auto file = std::make_shared<std::string>();
  auto name = std::make_shared<std::string>();
  command->add_option("FILE", *file, "The JSON file (- for standard input)")
      ->type_name("")
      ->required();
  command->add_option("NAME", *name, "The team file to write, e.g. LIONS.DAT")
      ->type_name("")
      ->required();
  auto wait = AddWaitOption(*command);
  auto opened = std::make_shared<Descriptor>();
  command->callback([&chosen, file, opened, name, wait] {
    chosen = [file, opened, name, wait] { return RunImport(*file, *opened, *name, *wait); };
    chosen.openNamedFiles = [file, opened] {
      if (NamesAFile(*file)) *opened = OpenNamedFile(*file, O_RDONLY);
    };
  });
}
